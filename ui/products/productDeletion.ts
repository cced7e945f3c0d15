import { askConfirmation, showMessage } from '../bridge/messages';
import { db, formatPlainNumber, writeTransaction, type Product, type ShopDatabase } from '../store';
import { failureText } from './productEntry';
import { STOCK_TABLES } from './stockMovements';

export function deletionQuestion(product: Product): string {
  return [
    'SUPPRESSION DÉFINITIVE DU PRODUIT',
    '',
    `Produit cosmétique : ${product.name}`,
    `Stock actuel : ${formatPlainNumber(product.currentStock)}`,
    '',
    "Ce produit cosmétique sera supprimé de la liste Produits cosmétiques et de la gestion stock en une seule fois. L'historique des ventes déjà enregistrées ne sera pas supprimé.",
    '',
    'Confirmer la suppression volontaire ?',
  ].join('\n');
}

/** Removes a product and every movement of it, whatever its type, in one transaction. */
export function removeProductWithMovements(productId: number, database: ShopDatabase = db): Promise<void> {
  return writeTransaction(
    STOCK_TABLES,
    async () => {
      await database.stockMovements.where('productId').equals(productId).delete();
      await database.products.delete(productId);
    },
    database,
  );
}

/**
 * The catalogue's delete action for a row. Sales, their lines, debts and the journal are left as
 * they are. Returns whether the product was deleted.
 */
export async function deleteProduct(
  productId: number,
  products: readonly Product[] | undefined,
  database: ShopDatabase = db,
): Promise<boolean> {
  const product = products?.find((candidate) => candidate.id === productId);
  if (!product) return false;
  if (!(await askConfirmation(deletionQuestion(product)))) return false;
  try {
    await removeProductWithMovements(productId, database);
  } catch (error) {
    console.error('Suppression du produit cosmétique impossible :', error);
    showMessage(`Suppression impossible : ${failureText(error)}`);
    return false;
  }
  return true;
}
