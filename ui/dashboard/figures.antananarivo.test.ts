import { afterEach, describe, expect, it, vi } from 'vitest';
import { useTimeZone } from '../store/formatters.cases';
import type { Credit, Product, StockMovement } from '../store';
import { localDayOf } from './dayRanges';
import { clientDebtInSpan, dashboardSpans, initialDashboardDates, salesInSpan, totalStockValue, type DashboardDates } from './figures';
import { laterMovementsRange, stockValueAt } from './stockValue';

// The shop's zone, UTC+3: a local day D runs from 21:00 UTC on D−1 to 20:59:59.999 UTC on D.
useTimeZone('Indian/Antananarivo');
afterEach(() => vi.useRealTimers());

const at = (iso: string) => new Date(iso);
const sale = (date: string, totalAmount: number, totalProfit: number) => ({ date: at(date), totalAmount, totalProfit });

const SALES = [
  sale('2026-12-13T22:30:00.000Z', 10_000, 2_000), // 01:30 local on the 14th
  sale('2026-12-13T20:59:59.999Z', 7_000, 1_000), // last millisecond of the 13th
  sale('2026-12-14T20:59:59.999Z', 5_000, 500), // last millisecond of the 14th
  sale('2026-12-14T21:00:00.000Z', 3_000, 300), // first millisecond of the 15th
  sale('2026-12-10T09:00:00.000Z', 1_000, 100),
];

const credit = (type: Credit['type'], status: Credit['status'], date: string, amounts: Partial<Credit>) =>
  ({ contactId: 1, type, status, date: at(date), description: '', originalAmount: 0, amount: 0, ...amounts }) as Credit;

const CREDITS = [
  credit('CREDIT_CLIENT', 'PARTIAL', '2026-12-14T06:00:00.000Z', {
    amount: 30_000, originalAmount: 50_000, remainingAmount: 30_000,
    paymentHistory: [{ amount: 20_000, paymentDate: at('2026-12-14T08:00:00.000Z') }],
  }),
  credit('CREDIT_CLIENT', 'PAID', '2026-12-14T07:00:00.000Z', { amount: 0, originalAmount: 40_000, remainingAmount: 0 }),
  credit('CREDIT_FOURNISSEUR', 'PENDING', '2026-12-14T07:30:00.000Z', { amount: 80_000, originalAmount: 80_000 }),
  credit('CREDIT_CLIENT', 'PENDING', '2026-12-13T20:00:00.000Z', { amount: 12_000, originalAmount: 12_000 }), // 23:00 on the 13th
];

const dates = (overrides: Partial<DashboardDates>): DashboardDates => ({ ...initialDashboardDates('2026-12-14'), ...overrides });

describe('local days in UTC+3', () => {
  it('runs the local day of a picked day from local midnight to its last millisecond', () => {
    expect(localDayOf('2026-12-14')).toEqual({ start: at('2026-12-13T21:00:00.000Z'), end: at('2026-12-14T20:59:59.999Z') });
    expect(localDayOf('')).toBeNull();
  });

  it('opens on the UTC day, the day before between 00:00 and 02:59 local time', () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(at('2026-12-13T22:30:00.000Z')); // 01:30 local on the 14th
    expect(new Set(Object.values(initialDashboardDates()))).toEqual(new Set(['2026-12-13']));
    vi.setSystemTime(at('2026-12-14T00:00:00.000Z')); // 03:00 local
    expect(new Set(Object.values(initialDashboardDates()))).toEqual(new Set(['2026-12-14']));
  });
});

describe('sales figures', () => {
  it.each<[string, Partial<DashboardDates>, 'day' | 'sales' | 'profit', number, number]>([
    ['the chosen day counts 01:30 local and its last millisecond', { day: '2026-12-14' }, 'day', 15_000, 2_500],
    ['the day before keeps its last millisecond', { day: '2026-12-13' }, 'day', 7_000, 1_000],
    ['an emptied day counts nothing', { day: '' }, 'day', 0, 0],
    ['a range counts both end days whole', { salesStart: '2026-12-13', salesEnd: '2026-12-14' }, 'sales', 22_000, 3_500],
    ['a one-day range', { profitStart: '2026-12-15', profitEnd: '2026-12-15' }, 'profit', 3_000, 300],
    ['a start after the end is empty', { salesStart: '2026-12-15', salesEnd: '2026-12-10' }, 'sales', 0, 0],
    ['an emptied start is empty', { salesStart: '', salesEnd: '2026-12-15' }, 'sales', 0, 0],
    ['an emptied end is empty', { profitStart: '2026-12-10', profitEnd: '' }, 'profit', 0, 0],
  ])('%s', (_label, overrides, span, amount, profit) => {
    expect(salesInSpan(SALES, dashboardSpans(dates(overrides))[span])).toEqual({ amount, profit });
  });

  it('shows a sum with a value that is not a number as not a number (0 Ar on screen)', () => {
    const broken = [...SALES, { date: at('2026-12-14T09:00:00.000Z'), totalAmount: undefined as unknown as number, totalProfit: 1 }];
    expect(salesInSpan(broken, localDayOf('2026-12-14')).amount).toBeNaN();
  });
});

describe('client debt figures', () => {
  it.each<[string, Partial<DashboardDates>, 'day' | 'debt', boolean, number]>([
    ['the day counts what remains on a partly paid client debt, not a paid one nor a supplier debt', { day: '2026-12-14' }, 'day', true, 30_000],
    ['the day before counts its own debt', { day: '2026-12-13' }, 'day', true, 12_000],
    ['an emptied day counts nothing', { day: '' }, 'day', true, 0],
    ['the range counts every status, a paid debt adding 0', { debtStart: '2026-12-13', debtEnd: '2026-12-14' }, 'debt', false, 42_000],
    ['a start after the end is empty', { debtStart: '2026-12-14', debtEnd: '2026-12-13' }, 'debt', false, 0],
  ])('%s', (_label, overrides, span, unpaidOnly, owed) => {
    expect(clientDebtInSpan(CREDITS, dashboardSpans(dates(overrides))[span], unpaidOnly)).toBe(owed);
  });
});

describe('stock value at the end of a day', () => {
  const product = (id: number, currentStock: number, buyPrice: number) => ({ id, currentStock, buyPrice }) as Product & { id: number };
  let nextId = 1;
  const movement = (productId: number, date: string, type: StockMovement['type'], previousStock: number, newStock: number) =>
    ({ id: nextId++, productId, date: at(date), type, previousStock, newStock, quantityAdded: Math.abs(newStock - previousStock) }) as StockMovement;

  // Product 1 holds 8: today's (the 15th) entry of 10 onto 2, then a sale of 4.
  const entry = movement(1, '2026-12-15T00:00:00.000Z', 'IN', 2, 12);
  const sold = movement(1, '2026-12-15T07:00:00.000Z', 'OUT', 12, 8);
  // Product 2 holds 7: a sale of 2 (10 → 8), then that sale edited to 3 at one instant.
  const firstSale = movement(2, '2026-12-15T08:00:00.000Z', 'OUT', 10, 8);
  const editReturn = movement(2, '2026-12-15T09:00:00.000Z', 'ADJUST', 8, 10);
  const editSale = movement(2, '2026-12-15T09:00:00.000Z', 'OUT', 10, 7);
  // Product 3 is short of 3 (a stock the interface never writes, but a store may hold).
  const products = [product(1, 8, 100), product(2, 7, 10), product(3, -3, 1_000)];
  const movements = [entry, sold, firstSale, editReturn, editSale];

  it.each<[string, string, readonly StockMovement[], number, (Product & { id: number })[]?]>([
    ['undoes a sale then an entry (12 − 10 = 2) and an edited sale back to 10', '2026-12-14', movements, 2 * 100 + 10 * 10],
    ['gives the same in any order of the list', '2026-12-14', [...movements].reverse(), 2 * 100 + 10 * 10],
    ['undoes nothing dated on the end day itself', '2026-12-15', movements, 8 * 100 + 7 * 10],
    ['undoes nothing for a future end day, a negative stock counting 0', '2030-01-01', movements, 8 * 100 + 7 * 10],
    ['undoes nothing for an emptied end day', '', movements, 8 * 100 + 7 * 10],
    // A correction dated at 00:00 UTC of the day but written after its sales: its "stock before"
    // (10) is not the stock at its date (12); only its own change (−2) undoes it.
    ['undoes a later correction by its own change, whatever it recorded as its stock before', '2026-12-14',
      [movement(1, '2026-12-15T07:00:00.000Z', 'OUT', 12, 10), movement(1, '2026-12-15T00:00:00.000Z', 'ADJUST', 10, 8)], 12 * 100 + 7 * 10],
    // 6 entered dated the 16th, 3 of them sold on the 15th: nothing on the 14th (not 3 × 0.62).
    ['clamps only the end result: an entry dated later than a sale it made possible', '2026-12-14',
      [movement(4, '2026-12-16T00:00:00.000Z', 'IN', 0, 6), movement(4, '2026-12-15T07:00:00.000Z', 'OUT', 6, 3)], 0, [product(4, 3, 0.62)]],
    ['adds nothing for a deleted product', '2026-12-14', [movement(9, '2026-12-15T05:00:00.000Z', 'OUT', 5, 0)], 8 * 100 + 7 * 10],
  ])('%s', (_label, day, list, value, valued = products) => {
    expect(stockValueAt(day, valued, list)).toBe(value);
  });

  it('reads the movements from the millisecond after the end of the local day', () => {
    expect(laterMovementsRange('2026-12-14')?.lower).toEqual(at('2026-12-14T21:00:00.000Z'));
    expect(laterMovementsRange('')).toBeNull();
  });

  it('values every product at its current price for the total, a negative stock counting negatively', () => {
    expect(totalStockValue(products)).toBe(8 * 100 + 7 * 10 - 3 * 1_000);
  });
});
