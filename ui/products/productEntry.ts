import { askConfirmation, showMessage } from '../bridge/messages';
import {
  dateFromIsoDay,
  db,
  formatPlainNumber,
  storeFailureText,
  writeTransaction,
  type Product,
  type ProductUnit,
  type ShopDatabase,
} from '../store';
import {
  applyStockChange,
  createProductWithFirstMovement,
  creationComment,
  restockChange,
  STOCK_TABLES,
  stockOf,
} from './stockMovements';
import { resolveUnit, unitLabel, type ResolvedUnit } from './units';

/** The entry form's fields as typed. */
export interface ProductEntryValues {
  /** The picked day, «YYYY-MM-DD». */
  entryDay: string;
  name: string;
  unit: ProductUnit;
  unitLabel: string;
  quantity: string;
  buyPrice: string;
  sellPrice: string;
}

/** An entry that passed the checks, ready to be written. */
export interface ProductEntry {
  name: string;
  quantity: number;
  buyPrice: number;
  sellPrice: number;
  entryDate: Date;
  unit: ResolvedUnit;
}

export type ProductEntryResult =
  | { kind: 'created'; productId: number }
  | { kind: 'restocked'; productId: number; previousStock: number; newStock: number };

export const ENTRY_CONFIRMATION = 'Confirmer l\'enregistrement de ce nouveau produit cosmétique ?';
export const ENTRY_MESSAGES = {
  nameMissing: 'Veuillez saisir la dénomination du produit cosmétique.',
  quantityInvalid: 'La quantité saisie est invalide.',
  quantityNotPositive:
    'Pour créer un nouveau produit cosmétique dans l’onglet Produits cosmétiques, la quantité initiale doit être supérieure à zéro. Le stock peut ensuite devenir 0 par vente, sortie ou ajustement.',
  dateInvalid: 'La date d\'entrée est invalide.',
  listLoading:
    'La liste des produits cosmétiques est encore en cours de chargement. Veuillez réessayer dans un instant.',
} as const;

/** A price field's number, 0 when it holds none. */
export function fieldNumber(text: string): number {
  const value = Number(text);
  return Number.isNaN(value) || text.trim() === '' ? 0 : value;
}

/** The quantity field's number: 0 when blank, else its number (which may not be finite). */
function quantityNumber(text: string): number {
  return text.trim() === '' ? 0 : Number(text);
}

/** Checks of an entry, in order; the first that fails gives its refusal text. */
export function checkProductEntry(values: ProductEntryValues): { entry: ProductEntry } | { refusal: string } {
  const name = values.name.trim();
  const quantity = quantityNumber(values.quantity);
  if (name === '') return { refusal: ENTRY_MESSAGES.nameMissing };
  if (!Number.isFinite(quantity)) return { refusal: ENTRY_MESSAGES.quantityInvalid };
  if (quantity <= 0) return { refusal: ENTRY_MESSAGES.quantityNotPositive };
  const entryDate = dateFromIsoDay(values.entryDay);
  // The date field is required and always yields a valid day; a forged value must not store an invalid date.
  if (Number.isNaN(entryDate.getTime())) return { refusal: ENTRY_MESSAGES.dateInvalid };
  return {
    entry: {
      name,
      quantity,
      buyPrice: fieldNumber(values.buyPrice),
      sellPrice: fieldNumber(values.sellPrice),
      entryDate,
      unit: resolveUnit(values.unit, values.unitLabel),
    },
  };
}

/** The message shown after a restock. */
export function restockMessage(previousStock: number, quantity: number, newStock: number): string {
  const [before, added, after] = [previousStock, quantity, newStock].map(formatPlainNumber);
  return `Produit cosmétique existant mis à jour. Total stock : ${before} + ${added} = ${after}. L'historique garde cette entrée séparée à la date choisie.`;
}

/**
 * Writes an entry: a name already known (ignoring letter case) restocks that product, any other
 * name creates a product with its opening stock. The product is looked up inside the transaction
 * that writes it, so a list that has not caught up yet cannot turn a known name into a duplicate,
 * and a new product and its first movement are written together or not at all.
 */
export function recordProductEntry(entry: ProductEntry, database: ShopDatabase = db): Promise<ProductEntryResult> {
  const key = entry.name.toLowerCase();
  const unitText = unitLabel(entry.unit.unit, entry.unit.otherUnit);
  return writeTransaction(
    STOCK_TABLES,
    async (): Promise<ProductEntryResult> => {
      // First in id order, as the catalogue lists them.
      const existing = await database.products.filter((product) => product.name?.toLowerCase() === key).first();
      if (existing?.id !== undefined) {
        const change = restockChange({
          productId: existing.id,
          date: entry.entryDate,
          previousStock: stockOf(existing),
          quantity: entry.quantity,
          buyPrice: entry.buyPrice,
          sellPrice: entry.sellPrice,
          unitText,
        });
        await applyStockChange(database, change, {
          buyPrice: entry.buyPrice,
          sellPrice: entry.sellPrice,
          unit: entry.unit.unit,
          otherUnit: entry.unit.otherUnit,
          lastUpdated: entry.entryDate,
        });
        return {
          kind: 'restocked',
          productId: existing.id,
          previousStock: change.previousStock,
          newStock: change.newStock,
        };
      }
      const product: Omit<Product, 'id'> = {
        name: entry.name,
        buyPrice: entry.buyPrice,
        sellPrice: entry.sellPrice,
        currentStock: entry.quantity,
        unit: entry.unit.unit,
        entryDate: entry.entryDate,
        lastUpdated: entry.entryDate,
      };
      if (entry.unit.otherUnit !== undefined) product.otherUnit = entry.unit.otherUnit;
      const productId = await createProductWithFirstMovement(database, product, creationComment(unitText));
      return { kind: 'created', productId };
    },
    database,
  );
}

/** Text of a failure for the user (French words for the common store failures); the error itself goes to the console. */
export const failureText = storeFailureText;

/**
 * The entry form's submit action, after the fields' own constraints have passed. Returns whether
 * the entry was written (the form then closes); otherwise the form stays open with its values.
 */
export async function saveProductEntry(
  values: ProductEntryValues,
  products: readonly Product[] | undefined,
  database: ShopDatabase = db,
): Promise<boolean> {
  if (products === undefined) {
    showMessage(ENTRY_MESSAGES.listLoading);
    return false;
  }
  if (!(await askConfirmation(ENTRY_CONFIRMATION))) return false;
  const checked = checkProductEntry(values);
  if ('refusal' in checked) {
    showMessage(checked.refusal);
    return false;
  }
  let result: ProductEntryResult;
  try {
    result = await recordProductEntry(checked.entry, database);
  } catch (error) {
    console.error('Enregistrement du produit cosmétique impossible :', error);
    showMessage(`Enregistrement impossible : ${failureText(error)}`);
    return false;
  }
  if (result.kind === 'restocked') {
    showMessage(restockMessage(result.previousStock, checked.entry.quantity, result.newStock));
  }
  return true;
}
