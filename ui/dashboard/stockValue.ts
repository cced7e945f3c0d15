import type { IndexRange, Product, StockMovement } from '../store';
import { ALL_DATES, localDayOf, timeOf } from './dayRanges';

type ValuedProduct = Pick<Product, 'currentStock' | 'buyPrice'> & { id?: number };
type UndoneMovement = Pick<StockMovement, 'productId' | 'date' | 'type' | 'quantityAdded' | 'previousStock' | 'newStock'>;

/** The instant after which a picked day's movements are undone: the last millisecond of its local day. */
function endOfDay(dayText: string): number | null {
  const day = localDayOf(dayText);
  return day ? day.end.getTime() : null;
}

/**
 * The movements that the stock value at the end of a picked day has to undo: those dated after
 * the end of its local day. Nothing to read for an empty day, which undoes no movement.
 */
export function laterMovementsRange(dayText: string): IndexRange | null {
  const end = endOfDay(dayText);
  return end === null ? null : { lower: new Date(end + 1), upper: ALL_DATES.upper };
}

const numberOr0 = (value: unknown): number => (value === undefined || value === null ? 0 : (value as number));
const isFigure = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

/**
 * What a movement did to its product's stock, with its sign: `newStock` − `previousStock`, or,
 * for a movement that lacks them, its quantity taken in the direction of its type (a correction
 * lowers the stock).
 */
export function signedStockChange(movement: Pick<StockMovement, 'type' | 'quantityAdded' | 'previousStock' | 'newStock'>): number {
  if (isFigure(movement.previousStock) && isFigure(movement.newStock)) return movement.newStock - movement.previousStock;
  const quantity = Math.abs(numberOr0(movement.quantityAdded));
  switch (movement.type) {
    case 'IN':
      return quantity;
    case 'OUT':
    case 'ADJUST':
      return -quantity;
    default:
      return 0;
  }
}

/**
 * The value of the stock at the end of the local day of `dayText`: today's stock less what every
 * later-dated movement changed, each product valued at its current purchase price, a stock below
 * 0 counting as none. An empty or unreadable day undoes nothing. `movements` may hold more than
 * the later ones, in any order.
 *
 * Each movement is undone by its own change, never by setting a stock it recorded: a day picked
 * in a date field is stored at 00:00 UTC, before that day's sales, so movements dated in one
 * order were often written in another, and a "stock before" recorded by one of them need not be
 * the stock at its date. Only the end result is clamped, for the same reason.
 */
export function stockValueAt(dayText: string, products: readonly ValuedProduct[], movements: readonly UndoneMovement[]): number {
  const end = endOfDay(dayText);
  const stock = new Map<number, number>();
  for (const product of products) if (product.id !== undefined) stock.set(product.id, numberOr0(product.currentStock));

  if (end !== null) {
    for (const movement of movements) {
      if (!(timeOf(movement.date) > end)) continue;
      const after = stock.get(movement.productId);
      // Stock of a product that no longer exists adds nothing.
      if (after !== undefined) stock.set(movement.productId, after - signedStockChange(movement));
    }
  }

  let value = 0;
  for (const product of products) {
    if (product.id === undefined) continue;
    value += Math.max(0, stock.get(product.id) ?? 0) * numberOr0(product.buyPrice);
  }
  return value;
}
