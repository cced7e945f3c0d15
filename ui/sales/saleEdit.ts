// Reopening a posted sale into the cart: its stored lines become cart lines whose stock bound
// counts what posting the edit will first give back, and its fields fill the form.
import { askConfirmation, showMessage } from '../bridge/messages';
import { db, isoDateText, PaymentMethod, type Sale, type ShopDatabase } from '../store';
import { stockOf } from '../products/stockMovements';
import { cartRowId, type CartLine } from './cart';
import { saleEditRefusal } from './posting';
import type { SaleFields } from './saleDraft';

export const REPLACE_CART_QUESTION = 'La facture en cours sera remplacée par cette vente. Continuer ?';
export const LOAD_FAILED_MESSAGE = 'Impossible de charger cette vente pour modification.';

export interface SaleForEdit {
  cart: CartLine[];
  fields: SaleFields;
}

const quantityOf = (value: unknown): number => (typeof value === 'number' && !Number.isNaN(value) ? value : 0);

/** The cart and the form of a stored sale, read from its lines and their products. */
export async function readSaleForEdit(sale: Sale & { id: number }, database: ShopDatabase = db): Promise<SaleForEdit> {
  const items = await database.saleItems.where('saleId').equals(sale.id).toArray();
  const products = await database.products.bulkGet(items.map((item) => item.productId));
  const soldQuantity = new Map<number, number>();
  for (const item of items) {
    soldQuantity.set(item.productId, (soldQuantity.get(item.productId) ?? 0) + quantityOf(item.quantity));
  }
  const cart = items.map((item, index): CartLine => {
    const product = products[index];
    return {
      rowId: cartRowId(product?.id ?? item.productId, item.id ?? Date.now()),
      productId: item.productId,
      name: product ? product.name : `Produit cosmétique #${item.productId}`,
      quantity: item.quantity || 1,
      price: item.priceAtSale || product?.sellPrice || 0,
      cost: item.costAtSale || product?.buyPrice || 0,
      stock: (product ? stockOf(product) : 0) + (soldQuantity.get(item.productId) ?? 0),
    };
  });
  const fields: SaleFields = {
    clientId: typeof sale.customerId === 'number' ? sale.customerId : undefined,
    walkInName: sale.walkInCustomerName ?? '',
    walkInPhone: sale.walkInCustomerPhone ?? '',
    walkInAddress: sale.walkInCustomerAddress ?? '',
    paymentMethod: sale.paymentMethod ?? PaymentMethod.CASH,
    paymentRef: sale.paymentRef ?? '',
    isCredit: sale.isCredit === true,
    settlementDate: isoDateText(sale.paymentDate),
    isSpecialCustomerProfit: sale.isSpecialCustomerProfit === true,
    editingSaleId: sale.id,
  };
  return { cart, fields };
}

/**
 * Reopens a sale of the history into the cart: asks first when the cart holds lines, and answers
 * the cart and form to show, or nothing (no id, a sale that cannot be edited, the user said no, or
 * reading failed; a refusal or a failure is shown and leaves the screen as it was).
 */
export async function loadSaleForEdit(
  sale: Sale,
  cartHasLines: boolean,
  database: ShopDatabase = db,
): Promise<SaleForEdit | undefined> {
  if (sale.id === undefined) return undefined;
  const stored = sale as Sale & { id: number };
  try {
    // Told before the cart is replaced: such a sale cannot be posted again.
    const refusal = await saleEditRefusal(database, stored);
    if (refusal) {
      showMessage(refusal);
      return undefined;
    }
    if (cartHasLines && !(await askConfirmation(REPLACE_CART_QUESTION))) return undefined;
    return await readSaleForEdit(stored, database);
  } catch (error) {
    console.error('Impossible de charger la vente pour modification :', error);
    showMessage(LOAD_FAILED_MESSAGE);
    return undefined;
  }
}
