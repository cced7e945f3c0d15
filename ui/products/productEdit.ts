import { askConfirmation, showMessage } from '../bridge/messages';
import {
  dateFromIsoDay,
  db,
  formatPlainNumber,
  writeTransaction,
  type Product,
  type ProductUnit,
  type ShopDatabase,
} from '../store';
import { failureText, fieldNumber } from './productEntry';
import {
  applyStockChange,
  correctionChange,
  reconstitutionChange,
  recordMovementOnly,
  STOCK_TABLES,
  stockOf,
} from './stockMovements';
import { resolveUnit, unitLabel, type ResolvedUnit } from './units';

/** The edit modal's fields as typed. */
export interface ProductEditValues {
  /** The picked day of the new entry, «YYYY-MM-DD». */
  day: string;
  change: string;
  name: string;
  buyPrice: string;
  sellPrice: string;
  unit: ProductUnit;
  unitLabel: string;
}

/** An edit that passed the checks, computed from the product as opened. */
export interface ProductEdit {
  name: string;
  oldStock: number;
  newTotal: number;
  /** New total − old stock, in floating point as it comes. */
  change: number;
  buyPrice: number;
  sellPrice: number;
  date: Date;
  unit: ResolvedUnit;
}

export const EDIT_MESSAGES = {
  nameMissing: 'Le nom du produit cosmétique est obligatoire.',
  changeInvalid: 'Le nouveau stock / mouvement saisi est invalide.',
  totalNegative: 'Le total ne peut pas être négatif. Vérifiez la quantité saisie.',
  nameTaken: 'Un autre produit cosmétique avec ce nom existe déjà.',
  dateInvalid: 'La date de la nouvelle entrée est invalide.',
} as const;

/** The typed change: 0 when blank, else its number (which may not be finite). */
export function changeNumber(text: string): number {
  return text.trim() === '' ? 0 : Number(text);
}

/** The "Total" figure: old stock + change while the change is a finite number, else the old stock. */
export function editedTotal(oldStock: number, changeText: string): number {
  const change = changeNumber(changeText);
  return Number.isFinite(change) ? oldStock + change : oldStock;
}

/** Checks of an edit, in order; the first that fails gives the error line's text. */
export function checkProductEdit(
  product: Product,
  values: ProductEditValues,
  products: readonly Product[] | undefined,
): { edit: ProductEdit } | { refusal: string } {
  const name = values.name.trim();
  const typedChange = changeNumber(values.change);
  const oldStock = stockOf(product);
  const newTotal = oldStock + typedChange;
  if (name === '') return { refusal: EDIT_MESSAGES.nameMissing };
  if (!Number.isFinite(typedChange)) return { refusal: EDIT_MESSAGES.changeInvalid };
  if (!Number.isFinite(newTotal) || newTotal < 0) return { refusal: EDIT_MESSAGES.totalNegative };
  const key = name.toLowerCase();
  if (products?.some((other) => other.id !== product.id && other.name?.toLowerCase() === key)) {
    return { refusal: EDIT_MESSAGES.nameTaken };
  }
  const date = dateFromIsoDay(values.day);
  // The date field is required and always yields a valid day; a forged value must not store an invalid date.
  if (Number.isNaN(date.getTime())) return { refusal: EDIT_MESSAGES.dateInvalid };
  return {
    edit: {
      name,
      oldStock,
      newTotal,
      change: newTotal - oldStock,
      buyPrice: fieldNumber(values.buyPrice),
      sellPrice: fieldNumber(values.sellPrice),
      date,
      unit: resolveUnit(values.unit, values.unitLabel),
    },
  };
}

/** «Stock réel : 8 → 0 (-8)», or "stock inchangé" when the total stays the old stock. */
export function stockLine(edit: Pick<ProductEdit, 'oldStock' | 'newTotal' | 'change'>): string {
  if (edit.newTotal === edit.oldStock) return 'stock inchangé';
  const sign = edit.change > 0 ? '+' : '';
  return `Stock réel : ${formatPlainNumber(edit.oldStock)} → ${formatPlainNumber(edit.newTotal)} (${sign}${formatPlainNumber(edit.change)})`;
}

export function editConfirmation(product: Product, edit: ProductEdit): string {
  return `Confirmer la modification du produit cosmétique "${product.name}" ?\n\n${stockLine(edit)}`;
}

/**
 * Writes an edit in one transaction: the product's new name, prices, unit and real stock, and,
 * when the stock changes, its movement. Raising the stock of a product that has no "IN" movement
 * on record first records the stock it already held (from 0, at its entry date, old prices).
 */
export function recordProductEdit(
  product: Product & { id: number },
  edit: ProductEdit,
  database: ShopDatabase = db,
  now: Date = new Date(),
): Promise<void> {
  const productChanges = {
    name: edit.name,
    buyPrice: edit.buyPrice,
    sellPrice: edit.sellPrice,
    unit: edit.unit.unit,
    otherUnit: edit.unit.otherUnit,
    lastUpdated: now,
  };
  return writeTransaction(
    STOCK_TABLES,
    async () => {
      if (edit.newTotal === edit.oldStock) {
        await database.products.update(product.id, { ...productChanges, currentStock: edit.newTotal });
        return;
      }
      if (edit.change > 0 && edit.oldStock > 0) {
        const entries = await database.stockMovements
          .where('productId')
          .equals(product.id)
          .filter((movement) => movement.type === 'IN')
          .count();
        if (entries === 0) {
          const openedUnitText = unitLabel(product.unit, product.otherUnit);
          await recordMovementOnly(database, reconstitutionChange(product, edit.oldStock, openedUnitText, now));
        }
      }
      const change = correctionChange({
        productId: product.id,
        date: edit.date,
        oldStock: edit.oldStock,
        newTotal: edit.newTotal,
        buyPrice: edit.buyPrice,
        sellPrice: edit.sellPrice,
        unitText: unitLabel(edit.unit.unit, edit.unit.otherUnit),
      });
      await applyStockChange(database, change, productChanges);
    },
    database,
  );
}

/**
 * The edit modal's submit action, after the fields' own constraints have passed. A refusal comes
 * back as the error line's text; `saved` tells the modal to close.
 */
export async function saveProductEdit(
  product: Product & { id: number },
  values: ProductEditValues,
  products: readonly Product[] | undefined,
  database: ShopDatabase = db,
): Promise<{ saved: boolean; refusal?: string }> {
  const checked = checkProductEdit(product, values, products);
  if ('refusal' in checked) return { saved: false, refusal: checked.refusal };
  if (!(await askConfirmation(editConfirmation(product, checked.edit)))) return { saved: false };
  try {
    await recordProductEdit(product, checked.edit, database);
  } catch (error) {
    console.error('Modification du produit cosmétique impossible :', error);
    showMessage(`Enregistrement impossible : ${failureText(error)}`);
    return { saved: false };
  }
  return { saved: true };
}
