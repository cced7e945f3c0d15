import { formatPlainNumber, type Product } from '../store';
import { unitLabel } from '../products/units';
import { toFiniteNumber } from './numbers';

/** One product as the automatic inventory lists it, stamped with the moment the list was built. */
export interface AutomaticInventoryRow {
  id: number;
  date: Date;
  productName: string;
  quantity: number;
  unit: string;
}

/** The rows of the products in their given order, all with the one build moment `builtAt`. */
export function automaticInventoryRows(products: readonly (Product & { id: number })[], builtAt: Date): AutomaticInventoryRow[] {
  return products.map((product) => ({
    id: product.id,
    date: builtAt,
    productName: String(product.name),
    quantity: toFiniteNumber(product.currentStock),
    unit: product.unit ? unitLabel(product.unit, product.otherUnit) : '',
  }));
}

/**
 * Whether a row matches the search: the trimmed, lower-cased text is empty, or lies within the
 * name, the quantity as a plain number, or the unit, each field tested alone.
 */
export function matchesAutomaticRow(query: string): (row: AutomaticInventoryRow) => boolean {
  const needle = query.trim().toLowerCase();
  if (needle === '') return () => true;
  return (row) =>
    row.productName.toLowerCase().includes(needle) ||
    formatPlainNumber(row.quantity).includes(needle) ||
    row.unit.toLowerCase().includes(needle);
}
