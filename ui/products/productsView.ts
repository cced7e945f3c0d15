// What the products screen derives from its two live lists: search texts, stock words, totals and
// the entry history. Plain functions, so the screen only memoises and renders them.
import {
  formatAriary,
  formatDateTime,
  formatPlainNumber,
  isoDateText,
  LOW_STOCK_THRESHOLD,
  type Product,
  type SearchValue,
  type StockMovement,
} from '../store';
import { unitLabel } from './units';

/** The history table shows this many rows at most; its counter covers every entry. */
export const HISTORY_ROW_LIMIT = 120;

export function isLowStock(stock: number): boolean {
  return stock <= LOW_STOCK_THRESHOLD;
}

/** Words a catalogue search finds a product by, from its stock. */
export function stockWords(stock: number): string {
  if (stock <= 0) return 'rupture épuisé indisponible non disponible stock 0';
  if (isLowStock(stock)) return 'disponible stock bas alerte faible';
  return 'disponible en stock';
}

/** The catalogue's date: the entry date, or the last change when there is none. */
export function catalogueDate(product: Product): Date | undefined {
  return product.entryDate ? product.entryDate : product.lastUpdated;
}

export function productUnitText(product: Pick<Product, 'unit' | 'otherUnit'>): string {
  return unitLabel(product.unit, product.otherUnit);
}

export function catalogueSearchValues(product: Product): SearchValue[] {
  const date = catalogueDate(product);
  return [
    product.name,
    formatDateTime(date),
    isoDateText(date),
    product.buyPrice,
    formatAriary(product.buyPrice),
    product.sellPrice,
    formatAriary(product.sellPrice),
    product.currentStock,
    stockWords(product.currentStock),
    productUnitText(product),
  ];
}

export interface CatalogueTotals {
  buy: number;
  sell: number;
  margin: number;
}

/** Sums over every product, whatever the search hides. */
export function catalogueTotals(products: readonly Product[] | undefined): CatalogueTotals {
  const totals = { buy: 0, sell: 0, margin: 0 };
  for (const product of products ?? []) {
    totals.buy += product.buyPrice * product.currentStock;
    totals.sell += product.sellPrice * product.currentStock;
    totals.margin += (product.sellPrice - product.buyPrice) * product.currentStock;
  }
  return totals;
}

/** A margin as the catalogue writes it: "+" before an amount of 0 or more. */
export function marginText(margin: number): string {
  return `${margin >= 0 ? '+' : ''}${formatAriary(margin)}`;
}

/** An "IN" movement with the product of the live list that it belongs to. */
export interface HistoryEntry {
  movement: StockMovement & { id: number };
  product: Product;
}

/** The sale price an entry shows: its own, else the product's current one. */
export function entrySellPrice(entry: HistoryEntry): number {
  return entry.movement.sellPriceAtTime ?? entry.product.sellPrice;
}

export function historySearchValues({ movement, product }: HistoryEntry): SearchValue[] {
  const sellPrice = entrySellPrice({ movement, product });
  return [
    product.name,
    formatDateTime(movement.date),
    isoDateText(movement.date),
    movement.quantityAdded,
    movement.costPriceAtTime,
    formatAriary(movement.costPriceAtTime),
    product.buyPrice,
    formatAriary(product.buyPrice),
    sellPrice,
    formatAriary(sellPrice),
    movement.comment ?? '',
    productUnitText(product),
  ];
}

function timeOf(date: Date | undefined): number {
  const time = date instanceof Date ? date.getTime() : NaN;
  return Number.isNaN(time) ? 0 : time;
}

/**
 * Every "IN" movement whose product is in the list (none while the list loads), latest date
 * first, equal dates newest id first.
 */
export function historyEntries(
  movements: readonly StockMovement[] | undefined,
  products: readonly Product[] | undefined,
): HistoryEntry[] {
  if (!movements || !products) return [];
  const byId = new Map<number, Product>();
  for (const product of products) if (product.id !== undefined) byId.set(product.id, product);
  const entries: Array<HistoryEntry & { time: number }> = [];
  for (const movement of movements) {
    if (movement.type !== 'IN' || movement.id === undefined) continue;
    const product = byId.get(movement.productId);
    if (product) entries.push({ movement: movement as HistoryEntry['movement'], product, time: timeOf(movement.date) });
  }
  entries.sort((a, b) => b.time - a.time || b.movement.id - a.movement.id);
  return entries.map(({ movement, product }) => ({ movement, product }));
}

/**
 * One row's search values joined once, so that each keystroke only looks the query up in it;
 * `matchesSearch` over this single text answers as over the values themselves.
 */
export function joinedSearchText(values: readonly SearchValue[]): string {
  return values
    .map((value) => (typeof value === 'number' ? formatPlainNumber(value) : typeof value === 'string' ? value : ''))
    .join(' ')
    .toLowerCase();
}

/** Test of a joined search text against a query, as `matchesSearch` answers it. */
export function searchPredicate(query: string): (joinedText: string) => boolean {
  const needle = query.trim().toLowerCase();
  return needle === '' ? () => true : (joinedText) => joinedText.includes(needle);
}

export interface Searchable<T> {
  item: T;
  text: string;
}

export function filterBySearch<T>(rows: readonly Searchable<T>[], query: string): T[] {
  const matches = searchPredicate(query);
  const shown: T[] = [];
  for (const row of rows) if (matches(row.text)) shown.push(row.item);
  return shown;
}
