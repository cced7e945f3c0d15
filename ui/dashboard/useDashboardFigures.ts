import { useMemo } from 'react';
import { useIndexRange, useTableRows, type StoredRecord } from '../store';
import { ALL_DATES, indexRangeOf } from './dayRanges';
import { clientDebtInSpan, dashboardSpans, salesInSpan, totalStockValue, type DashboardDates } from './figures';
import { RECENT_SALES_COUNT, recentSales, tiedAtCutRange } from './recentSales';
import { laterMovementsRange, stockValueAt } from './stockValue';

export interface DashboardFigures {
  todaySales: number;
  todayProfit: number;
  /** The stock value at the end of the chosen day. */
  dayStockValue: number;
  customerCredits: number;
  totalStockValue: number;
  rangeSales: number;
  rangeProfit: number;
  rangeStockValue: number;
  rangeDebt: number;
}

const NO_ROWS: readonly never[] = [];

/**
 * Everything the dashboard shows, kept current after every committed write. The tables that grow
 * with the years are read only over what a figure needs: the sales and the debts of each span, the
 * movements later than each end day, the newest sales; the catalogue whole. Each figure is worked
 * out again only when its own lists or dates change.
 */
export function useDashboardFigures(dates: DashboardDates): {
  figures: DashboardFigures;
  products: readonly StoredRecord<'products'>[];
  recent: readonly StoredRecord<'sales'>[];
} {
  const spans = useMemo(
    () => dashboardSpans(dates),
    [dates.day, dates.salesStart, dates.salesEnd, dates.profitStart, dates.profitEnd, dates.debtStart, dates.debtEnd],
  );
  const products = useTableRows('products').value ?? NO_ROWS;
  const dayCredits = useIndexRange('credits', 'date', indexRangeOf(spans.day)).value ?? NO_ROWS;
  const rangeCredits = useIndexRange('credits', 'date', indexRangeOf(spans.debt)).value ?? NO_ROWS;
  const daySales = useIndexRange('sales', 'date', indexRangeOf(spans.day)).value ?? NO_ROWS;
  const rangeSales = useIndexRange('sales', 'date', indexRangeOf(spans.sales)).value ?? NO_ROWS;
  const profitSales = useIndexRange('sales', 'date', indexRangeOf(spans.profit)).value ?? NO_ROWS;
  const dayMovements = useIndexRange('stockMovements', 'date', laterMovementsRange(dates.day)).value ?? NO_ROWS;
  const stockMovements = useIndexRange('stockMovements', 'date', laterMovementsRange(dates.stockEnd)).value ?? NO_ROWS;
  const newest = useIndexRange('sales', 'date', ALL_DATES, { direction: 'desc', limit: RECENT_SALES_COUNT }).value ?? NO_ROWS;
  const tied = useIndexRange('sales', 'date', tiedAtCutRange(newest)).value ?? NO_ROWS;

  const day = useMemo(() => salesInSpan(daySales, spans.day), [daySales, spans.day]);
  const rangeSalesTotal = useMemo(() => salesInSpan(rangeSales, spans.sales).amount, [rangeSales, spans.sales]);
  const rangeProfit = useMemo(() => salesInSpan(profitSales, spans.profit).profit, [profitSales, spans.profit]);
  const customerCredits = useMemo(() => clientDebtInSpan(dayCredits, spans.day, true), [dayCredits, spans.day]);
  const rangeDebt = useMemo(() => clientDebtInSpan(rangeCredits, spans.debt, false), [rangeCredits, spans.debt]);
  const allStock = useMemo(() => totalStockValue(products), [products]);
  const dayStockValue = useMemo(() => stockValueAt(dates.day, products, dayMovements), [dates.day, products, dayMovements]);
  const rangeStockValue = useMemo(
    () => stockValueAt(dates.stockEnd, products, stockMovements),
    [dates.stockEnd, products, stockMovements],
  );
  const recent = useMemo(() => recentSales(newest, tied), [newest, tied]);

  const figures = useMemo<DashboardFigures>(
    () => ({
      todaySales: day.amount,
      todayProfit: day.profit,
      dayStockValue,
      customerCredits,
      totalStockValue: allStock,
      rangeSales: rangeSalesTotal,
      rangeProfit,
      rangeStockValue,
      rangeDebt,
    }),
    [day, dayStockValue, customerCredits, allStock, rangeSalesTotal, rangeProfit, rangeStockValue, rangeDebt],
  );
  return { figures, products, recent };
}
