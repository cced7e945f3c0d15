import type { IndexRange, Product, StockMovement } from '../store';
import { ALL_DATES, localDayOf, timeOf } from './dayRanges';

type ValuedProduct = Pick<Product, 'currentStock' | 'buyPrice'> & { id?: number };
type UndoneMovement = Pick<StockMovement, 'productId' | 'date' | 'type' | 'quantityAdded' | 'previousStock'> & { id?: number };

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

// Newest first; among movements of the same instant the one written last first. An edited sale
// writes the return of its old line and then the new line at one instant, and only undoing them
// in the reverse of their writing gives the stock before both.
function newestFirst(a: { time: number; id: number }, b: { time: number; id: number }): number {
  return b.time - a.time || b.id - a.id;
}

/**
 * The value of the stock at the end of the local day of `dayText`: today's stock with every later
 * movement undone, newest first, each product valued at its current purchase price. An empty or
 * unreadable day undoes nothing. `movements` may hold more than the later ones, in any order.
 */
export function stockValueAt(dayText: string, products: readonly ValuedProduct[], movements: readonly UndoneMovement[]): number {
  const end = endOfDay(dayText);
  const stock = new Map<number, number>();
  for (const product of products) if (product.id !== undefined) stock.set(product.id, numberOr0(product.currentStock));

  if (end !== null) {
    const later: { time: number; id: number; movement: UndoneMovement }[] = [];
    for (const movement of movements) {
      const time = timeOf(movement.date);
      if (time > end) later.push({ time, id: movement.id ?? 0, movement });
    }
    later.sort(newestFirst);
    for (const { movement } of later) {
      const before = stock.get(movement.productId) ?? 0;
      stock.set(movement.productId, undoMovement(before, movement));
    }
  }

  let value = 0;
  for (const product of products) {
    if (product.id === undefined) continue;
    value += Math.max(0, stock.get(product.id) ?? 0) * numberOr0(product.buyPrice);
  }
  return value;
}

/** The stock before `movement`, given the stock after it. */
function undoMovement(after: number, movement: UndoneMovement): number {
  switch (movement.type) {
    case 'ADJUST':
      return numberOr0(movement.previousStock);
    case 'IN':
      return Math.max(0, after - Math.abs(movement.quantityAdded));
    case 'OUT':
      return after + Math.abs(movement.quantityAdded);
    default:
      return after;
  }
}
