// What must hold of the books after every step of a property run, checked on the store itself.
import { creditPaidTotal, creditRemaining } from '../../debts/creditAmounts';
import { localDayOf, timeOf } from '../../dashboard/dayRanges';
import { laterMovementsRange, stockValueAt } from '../../dashboard/stockValue';
import {
  isoDateText,
  isPositiveAmount,
  MONEY_TOLERANCE,
  SALE_REFERENCE_TYPE,
  ShiftStatus,
  TransactionType,
  type Credit,
  type FinancialTransaction,
  type Product,
  type Sale,
  type Shift,
  type ShopDatabase,
  type StockMovement,
} from '../../store';

/** A broken invariant: which one, and what was found. */
export class BooksFault extends Error {
  override name = 'BooksFault';
  constructor(
    readonly invariant: string,
    detail: string,
  ) {
    super(`${invariant}: ${detail}`);
  }
}

const near = (a: number, b: number) => Math.abs(a - b) <= MONEY_TOLERANCE * Math.max(1, Math.abs(a), Math.abs(b));
const DAY_MS = 86_400_000;

/** What the checks remember from one step to the next: the entries of each shift as it was closed. */
export class BooksWatch {
  private readonly closedShifts = new Map<number, string>();
  /** The first instant of the run: the stock value is checked at the end of every day since the day before. */
  constructor(private readonly start: number) {}

  async check(database: ShopDatabase): Promise<void> {
    const [products, movements, credits, sales, journal, shifts] = await Promise.all([
      database.products.toArray(),
      database.stockMovements.toArray(),
      database.credits.toArray(),
      database.sales.toArray(),
      database.financialTransactions.toArray(),
      database.shifts.toArray(),
    ]);
    checkStockAgainstMovements(products, movements);
    await this.checkPastStockValues(database, products, movements);
    checkDebts(credits);
    this.checkClosedShifts(shifts, journal);
    checkSaleEntries(sales, journal);
  }

  /**
   * `stockValueAt`, read as the dashboard reads it, at the end of every local day from the day
   * before the run to two days ahead: each product's stock is what replaying its movements dated
   * until then gives, none below 0, valued at its current purchase price.
   */
  private async checkPastStockValues(
    database: ShopDatabase,
    products: Product[],
    movements: StockMovement[],
  ): Promise<void> {
    for (let time = this.start - DAY_MS; time <= Date.now() + 2 * DAY_MS; time += DAY_MS) {
      const day = isoDateText(new Date(time));
      const end = localDayOf(day)!.end.getTime();
      const range = laterMovementsRange(day)!;
      const later = await database.stockMovements.where('date').between(range.lower, range.upper, true, true).toArray();
      const shown = stockValueAt(day, products, later);
      let expected = 0;
      for (const product of products) {
        const replayed = movements
          .filter((movement) => movement.productId === product.id && timeOf(movement.date) <= end)
          .sort((a, b) => timeOf(a.date) - timeOf(b.date) || (a.id ?? 0) - (b.id ?? 0))
          .reduce((stock, movement) => stock + (movement.newStock - movement.previousStock), 0);
        expected += Math.max(0, replayed) * product.buyPrice;
      }
      if (!near(shown, expected)) throw new BooksFault('stock value at a past day', `end of ${day}: shows ${shown}, the movements give ${expected}`);
    }
  }

  /** A shift's entries, as the drawer was counted at its close, never change afterwards. */
  private checkClosedShifts(shifts: Shift[], journal: FinancialTransaction[]): void {
    for (const shift of shifts) {
      if (shift.status !== ShiftStatus.CLOSED || shift.id === undefined) continue;
      const entries = JSON.stringify(journal.filter((entry) => entry.shiftId === shift.id));
      const atClose = this.closedShifts.get(shift.id);
      if (atClose === undefined) this.closedShifts.set(shift.id, entries);
      else if (atClose !== entries) throw new BooksFault('closed shift', `the entries of shift #${shift.id} changed: ${atClose} → ${entries}`);
    }
  }
}

/**
 * Each product's stock is its movements: in the order they were written, each starts where the
 * one before ended, the first from 0 and the last at the product's stock.
 */
function checkStockAgainstMovements(products: Product[], movements: StockMovement[]): void {
  for (const product of products) {
    let stock = 0;
    for (const movement of movements.filter((candidate) => candidate.productId === product.id)) {
      if (movement.previousStock !== stock) {
        throw new BooksFault('stock and movements', `${product.name}: movement #${movement.id} starts at ${movement.previousStock}, the one before ended at ${stock}`);
      }
      stock = movement.newStock;
    }
    if (stock !== product.currentStock) throw new BooksFault('stock and movements', `${product.name}: stock ${product.currentStock}, its movements end at ${stock}`);
  }
}

/** A stored amount is nothing at all or worth something: never a crumb of binary arithmetic. */
const isCrumb = (value: unknown) => typeof value === 'number' && value !== 0 && !isPositiveAmount(Math.abs(value));

/** Every debt's status agrees with what it owes and with what was paid on it. */
function checkDebts(credits: Credit[]): void {
  for (const credit of credits) {
    const owed = creditRemaining(credit);
    const paid = creditPaidTotal(credit);
    const fault = (detail: string) => new BooksFault('debt status', `debt #${credit.id} ${credit.status}, owes ${owed}, paid ${paid}: ${detail}`);
    if (isCrumb(credit.amount) || isCrumb(credit.remainingAmount)) throw fault(`a crumb stored (${credit.amount}, ${credit.remainingAmount})`);
    if ((credit.status === 'PAID') !== (owed === 0)) throw fault('paid is owing nothing');
    if (credit.status === 'PARTIAL' && !isPositiveAmount(paid)) throw fault('partly paid without a payment');
    if (credit.status === 'PENDING' && isPositiveAmount(paid)) throw fault('pending with a payment');
    if (!near(owed + paid, credit.originalAmount)) throw fault(`what is owed and paid is not the ${credit.originalAmount} it started at`);
  }
}

/** A sale's entries add up to what it now takes in cash or Mobile Money: its total, or nothing on credit. */
function checkSaleEntries(sales: Sale[], journal: FinancialTransaction[]): void {
  const taken = new Map<number, number>();
  for (const entry of journal) {
    if (entry.referenceType !== SALE_REFERENCE_TYPE || typeof entry.referenceId !== 'number') continue;
    const signed = entry.type === TransactionType.EXPENSE ? -entry.amount : entry.amount;
    taken.set(entry.referenceId, (taken.get(entry.referenceId) ?? 0) + signed);
  }
  for (const sale of sales) {
    const takes = sale.isCredit ? 0 : sale.totalAmount;
    const booked = taken.get(sale.id as number) ?? 0;
    if (!near(booked, takes)) throw new BooksFault('sale entries', `sale #${sale.id} takes ${takes}, its entries ${booked}`);
  }
}
