// The dashboard: the program's start screen, its figures over the five years of sales, debts and
// movements.
import { clientDebtInSpan, dashboardSpans, initialDashboardDates, salesInSpan, totalStockValue, type DashboardDates } from '../../../../../ui/dashboard/figures';
import { stockValueAt } from '../../../../../ui/dashboard/stockValue';
import { formatAriary } from '../../../../../ui/store/formatters';
import type { Credit, Product, Sale, StockMovement } from '../../../../../ui/store/types';
import type { Figure, ScreenBench } from '../bench';
import { bare, profiled, settle, text, timed, typeInto } from '../driver';
import { tabSwitches } from '../steps';

/** The figures' places on the screen, in the order the start probe records them. */
export const FIGURE_IDS = [
  'today-sales', 'today-profit', 'day-stock-value', 'customer-credits', 'total-stock-value',
  'range-sales', 'range-profit', 'range-stock-value', 'range-debt',
] as const;

type Tables = { products: Array<Product & { id: number }>; sales: Sale[]; credits: Credit[]; stockMovements: Array<StockMovement & { id: number }> };

/** The nine figures as the screen writes them, worked out over every record in memory. */
export function figureTexts({ products, sales, credits, stockMovements }: Tables, dates: DashboardDates): string[] {
  const spans = dashboardSpans(dates);
  const day = salesInSpan(sales, spans.day);
  return [
    day.amount, day.profit, stockValueAt(dates.day, products, stockMovements), clientDebtInSpan(credits, spans.day, true),
    totalStockValue(products), salesInSpan(sales, spans.sales).amount, salesInSpan(sales, spans.profit).profit,
    stockValueAt(dates.stockEnd, products, stockMovements), clientDebtInSpan(credits, spans.debt, false),
  ].map(formatAriary);
}

const shownTexts = () => FIGURE_IDS.map((id) => text(`[data-testid="${id}"]`));
const shows = (expected: readonly string[]) => () => shownTexts().every((shown, index) => shown === expected[index]);

export const DASHBOARD_TABLES = ['products', 'sales', 'credits', 'stockMovements'] as const;

/** When the start screen first showed its right figures, from the probe's timeline of what it showed. */
export function startFigure(tables: Tables, timeline: ReadonlyArray<{ t: number; texts: string[] }>): { shownAt: number | undefined; bareMs: number } {
  const { ms, result } = bare(() => figureTexts(tables, initialDashboardDates()), 3);
  const first = timeline.find((entry) => entry.texts.every((shown, index) => shown === result[index]));
  return { shownAt: first?.t, bareMs: ms };
}

export const dashboardBench: ScreenBench = {
  screen: 'Accueil',
  tab: 'dashboard',
  tables: DASHBOARD_TABLES,
  async run({ tables }) {
    const records = tables as unknown as Tables;
    const today = bare(() => figureTexts(records, initialDashboardDates()), 3);
    const figures: Figure[] = await tabSwitches('Accueil', 'dashboard', shows(today.result), today.ms, 'shift');
    // Another day: every figure of the day moves.
    const past = new Date(Date.now() - 30 * 86_400_000);
    const dayText = past.toISOString().slice(0, 10);
    const dates = { ...initialDashboardDates(), day: dayText };
    const expected = bare(() => figureTexts(records, dates), 3);
    const field = document.querySelector<HTMLInputElement>('input[aria-label="Date consultée"]')!;
    const ms = await profiled('Accueil: another day picked', () => timed(() => typeInto(field, dayText), shows(expected.result), 'jour consulté'));
    figures.push({ screen: 'Accueil', measure: 'another day picked: to its figures', kind: 'key', ms, bareMs: expected.ms });
    await settle();
    return figures;
  },
};
