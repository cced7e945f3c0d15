import type { IndexRange, Sale } from '../store';
import { timeOf } from './dayRanges';

/** How many of the newest sales the dashboard lists. */
export const RECENT_SALES_COUNT = 5;

type ListedSale = Sale & { id: number };

/** "FAC-" and the sale id padded with zeros to five digits («FAC-00042»). */
export function recentSaleReference(saleId: number): string {
  return `FAC-${String(saleId).padStart(5, '0')}`;
}

/**
 * The sales dated exactly like the last of the newest ones read in reverse date order: the read
 * gives equal dates highest id first, the list wants them lowest id first, so the sales tied at
 * the cut have to be read whole. Nothing to read while fewer sales than the list holds exist.
 */
export function tiedAtCutRange(newest: readonly ListedSale[]): IndexRange | null {
  if (newest.length < RECENT_SALES_COUNT) return null;
  const cut = newest[RECENT_SALES_COUNT - 1].date;
  return cut instanceof Date ? { lower: cut, upper: cut } : null;
}

/**
 * The newest sales, newest date first and equal dates in ascending id, from the first sales of
 * the reverse date index and the sales tied with the last of them.
 */
export function recentSales(newest: readonly ListedSale[], tiedAtCut: readonly ListedSale[]): ListedSale[] {
  const byId = new Map<number, ListedSale>();
  for (const sale of newest) byId.set(sale.id, sale);
  const cut = newest.length >= RECENT_SALES_COUNT ? timeOf(newest[RECENT_SALES_COUNT - 1].date) : NaN;
  // A tie list still answering for an earlier cut is left out.
  for (const sale of tiedAtCut) if (timeOf(sale.date) === cut) byId.set(sale.id, sale);
  return [...byId.values()]
    .sort((a, b) => timeOf(b.date) - timeOf(a.date) || a.id - b.id)
    .slice(0, RECENT_SALES_COUNT);
}
