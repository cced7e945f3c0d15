// Rules of the purchase order builder: its editable lines, the refusals, the supplier that an order
// may add, and the order handed to the document. Nothing here touches products or stock.
import type { PurchaseOrder, PurchaseOrderItem } from '../documents';
import { ContactType, db, isStoreError, ownWords, storeFailureText, writeTransaction, type Product, type ShopDatabase } from '../store';
import { dateFromIsoDay, formatPlainNumber } from '../store/formatters';
import { unitLabel } from './units';

/** The supplier choice of a supplier typed in by hand. */
export const OTHER_SUPPLIER = 'OTHER';
export const UNNAMED_SUPPLIER = 'À préciser';
export const GENERATION_FAILED_MESSAGE = 'Impossible de générer le bon de commande.';

/** One editable line of the panel; every field is the text typed. */
export interface PurchaseOrderLine {
  id: string;
  /** The chosen product's id as text, or empty. */
  productId: string;
  quantity: string;
  unitPrice: string;
}

/** What the panel holds when the order is generated. */
export interface PurchaseOrderForm {
  orderDay: string;
  /** Empty, a supplier's id as text, or `OTHER_SUPPLIER`. */
  supplierChoice: string;
  supplierName: string;
  supplierPhone: string;
  supplierAddress: string;
  notes: string;
  lines: readonly PurchaseOrderLine[];
}

/** The live products by their id written as text. */
export type ProductIndex = ReadonlyMap<string, Product>;

export function indexProducts(products: readonly Product[] | undefined): ProductIndex {
  return new Map((products ?? []).map((product) => [String(product.id), product]));
}

/**
 * A new line: no product, quantity 1, no price. Its id is the epoch milliseconds, followed for a
 * line added later by "-" and the number of lines already there, so two lines made in the same
 * millisecond still differ.
 */
export function newLine(linesBefore?: number, now = Date.now()): PurchaseOrderLine {
  return { id: linesBefore === undefined ? String(now) : `${now}-${linesBefore}`, productId: '', quantity: '1', unitPrice: '' };
}

/** The number typed in a line's field: 0 when it is empty or holds no number. */
export function lineNumber(text: string): number {
  const value = Number(text);
  return text.trim() === '' || !Number.isFinite(value) ? 0 : value;
}

export function lineTotal(line: PurchaseOrderLine): number {
  return lineNumber(line.quantity) * lineNumber(line.unitPrice);
}

/** Σ of every line's total, lines without a product included. */
export function orderTotal(lines: readonly PurchaseOrderLine[]): number {
  return lines.reduce((sum, line) => sum + lineTotal(line), 0);
}

/** The unit price that choosing a product puts on its line: its buy price, "0" without one. */
export function chosenProductPrice(product: Product | undefined): string {
  if (!product) return '';
  return formatPlainNumber(typeof product.buyPrice === 'number' ? product.buyPrice : 0);
}

/** A line goes into the order when its product exists and its quantity is above 0. */
export function validLines(lines: readonly PurchaseOrderLine[], products: ProductIndex): PurchaseOrderLine[] {
  return lines.filter((line) => products.has(line.productId) && lineNumber(line.quantity) > 0);
}

/** The first refusal that applies, checked in order, or none. */
export function purchaseOrderRefusal(form: PurchaseOrderForm, products: ProductIndex): string | undefined {
  if (validLines(form.lines, products).length === 0) {
    return 'Veuillez sélectionner au moins un produit cosmétique avec une quantité supérieure à 0.';
  }
  if (form.supplierChoice === '') return 'Veuillez sélectionner un fournisseur ou choisir AUTRE.';
  if (form.supplierChoice === OTHER_SUPPLIER && form.supplierName.trim() === '') {
    return 'Veuillez saisir le nom du nouveau fournisseur.';
  }
  return undefined;
}

/**
 * The supplier of a name typed in by hand: the first supplier, in id order, whose trimmed name
 * matches it ignoring case (left unchanged), else a new supplier added without a question.
 */
export function resolveSupplier(form: PurchaseOrderForm, database: ShopDatabase = db): Promise<number> {
  const name = form.supplierName.trim();
  const wanted = name.toLowerCase();
  return writeTransaction(
    ['contacts'],
    async () => {
      const suppliers = await database.contacts.where('type').equals(ContactType.SUPPLIER).toArray();
      const found = suppliers.find((contact) => (contact.name ?? '').trim().toLowerCase() === wanted);
      if (found?.id !== undefined) return found.id;
      return (await database.contacts.add({
        name,
        type: ContactType.SUPPLIER,
        phone: form.supplierPhone.trim(),
        address: form.supplierAddress.trim(),
        balance: 0,
      })) as number;
    },
    database,
  );
}

const pad = (value: number) => String(value).padStart(2, '0');

/** "BC-" and the moment in UTC: year, month, day, hours, minutes, seconds. */
export function orderNumberAt(moment: Date): string {
  const day = `${moment.getUTCFullYear()}${pad(moment.getUTCMonth() + 1)}${pad(moment.getUTCDate())}`;
  return `BC-${day}${pad(moment.getUTCHours())}${pad(moment.getUTCMinutes())}${pad(moment.getUTCSeconds())}`;
}

/** The order as the document prints it, numbered from `moment`. */
export function buildPurchaseOrder(form: PurchaseOrderForm, products: ProductIndex, moment: Date): PurchaseOrder {
  const items: PurchaseOrderItem[] = validLines(form.lines, products).map((line) => {
    const product = products.get(line.productId)!;
    return {
      productName: product.name,
      unit: unitLabel(product.unit, product.otherUnit),
      quantity: lineNumber(line.quantity),
      unitPrice: lineNumber(line.unitPrice),
    };
  });
  return {
    orderNumber: orderNumberAt(moment),
    date: dateFromIsoDay(form.orderDay),
    supplierName: form.supplierName.trim() || UNNAMED_SUPPLIER,
    supplierPhone: form.supplierPhone.trim(),
    supplierAddress: form.supplierAddress.trim(),
    notes: form.notes.trim(),
    items,
  };
}

/**
 * What the user is told of a failed generation: the program's own words as they are, the store's
 * French words for a failed read or write. Host failures arrive as bare texts in English and the
 * document library's errors in English too: they get the fixed message, as everywhere else.
 */
export function generationFailureText(failure: unknown): string {
  const own = ownWords(failure);
  if (own) return own;
  if (isStoreError(failure)) return `Impossible de générer le bon de commande : ${storeFailureText(failure)}`;
  return GENERATION_FAILED_MESSAGE;
}
