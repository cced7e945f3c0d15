import { creditRemaining } from '../debts/creditAmounts';
import { CreditType, todayIsoDate, type Credit, type Product, type Sale } from '../store';
import { isInSpan, localDayOf, localSpanOf, type LocalSpan } from './dayRanges';

/** The nine picked days of the dashboard, «YYYY-MM-DD» (empty when a field is emptied). */
export interface DashboardDates {
  day: string;
  salesStart: string;
  salesEnd: string;
  profitStart: string;
  profitEnd: string;
  stockStart: string;
  stockEnd: string;
  debtStart: string;
  debtEnd: string;
}

/** Every date at today's UTC day, as the screen opens. */
export function initialDashboardDates(today: string = todayIsoDate()): DashboardDates {
  return {
    day: today,
    salesStart: today,
    salesEnd: today,
    profitStart: today,
    profitEnd: today,
    stockStart: today,
    stockEnd: today,
    debtStart: today,
    debtEnd: today,
  };
}

/** The spans of local time that each sales figure counts. */
export function dashboardSpans(dates: DashboardDates): { day: LocalSpan | null; sales: LocalSpan | null; profit: LocalSpan | null; debt: LocalSpan | null } {
  return {
    day: localDayOf(dates.day),
    sales: localSpanOf(dates.salesStart, dates.salesEnd),
    profit: localSpanOf(dates.profitStart, dates.profitEnd),
    debt: localSpanOf(dates.debtStart, dates.debtEnd),
  };
}

// A value that is not a number makes its sum not a number, which the display shows as 0 Ar.
const asAddend = (value: unknown): number => (typeof value === 'number' ? value : NaN);

type DatedSale = Pick<Sale, 'date' | 'totalAmount' | 'totalProfit'>;

/** Σ `totalAmount` and Σ `totalProfit` of the sales dated in the span. */
export function salesInSpan(sales: readonly DatedSale[], span: LocalSpan | null): { amount: number; profit: number } {
  let amount = 0;
  let profit = 0;
  for (const sale of sales) {
    if (!isInSpan(sale.date, span)) continue;
    amount += asAddend(sale.totalAmount);
    profit += asAddend(sale.totalProfit);
  }
  return { amount, profit };
}

type DatedCredit = Pick<Credit, 'type' | 'status' | 'date' | 'amount' | 'remainingAmount' | 'paymentHistory'>;

/** What clients still owe on their debts dated in the span; `unpaidOnly` leaves out paid-off debts. */
export function clientDebtInSpan(credits: readonly DatedCredit[], span: LocalSpan | null, unpaidOnly: boolean): number {
  let owed = 0;
  for (const credit of credits) {
    if (credit.type !== CreditType.CUSTOMER_CREDIT || (unpaidOnly && credit.status === 'PAID')) continue;
    if (isInSpan(credit.date, span)) owed += creditRemaining(credit);
  }
  return owed;
}

/** Σ `currentStock` × `buyPrice` over every product as it stands, negative stocks counting negatively. */
export function totalStockValue(products: readonly Pick<Product, 'currentStock' | 'buyPrice'>[]): number {
  let value = 0;
  for (const product of products) value += asAddend(product.currentStock) * asAddend(product.buyPrice);
  return value;
}
