// What the products screen derives from its two live lists: search texts, stock words, totals and
// the entry history. Plain functions, so the screen only memoises and renders them.
import {
  BlockDerivation,
  formatAriary,
  formatDateTime,
  isoDateText,
  LOW_STOCK_THRESHOLD,
  type Product,
  perRecord,
  SearchCorpus,
  searchPredicate,
  searchText,
  warmUpOrderWhenPreloaded,
  warmUpWhenPreloaded,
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

// An entry keeps its object while its movement and its product keep theirs, so its search text
// and its row are worked out once, not again after every write to the stock.
const entriesByMovement = new WeakMap<StockMovement, HistoryEntry>();

function entryOf(movement: HistoryEntry['movement'], product: Product): HistoryEntry {
  const known = entriesByMovement.get(movement);
  if (known?.product === product) return known;
  const entry = { movement, product };
  entriesByMovement.set(movement, entry);
  return entry;
}

type ProductsById = ReadonlyMap<number, Product>;

// One index per product list, so that the entries prepared while the page is idle and those of
// the screen are checked against the same one.
const indexes = new WeakMap<readonly Product[], ProductsById>();

function productsById(products: readonly Product[]): ProductsById {
  let byId = indexes.get(products);
  if (!byId) {
    const index = new Map<number, Product>();
    for (const product of products) if (product.id !== undefined) index.set(product.id, product);
    indexes.set(products, (byId = index));
  }
  return byId;
}

function entryIn(movement: StockMovement, byId: ProductsById): HistoryEntry | undefined {
  if (movement.type !== 'IN' || movement.id === undefined) return undefined;
  const product = byId.get(movement.productId);
  return product ? entryOf(movement as HistoryEntry['movement'], product) : undefined;
}

// The entries of a few years of movements are worked out block by block: after a write only the
// blocks of the movements it touched are made again, and after a change to the catalogue each
// block is only checked against it.
const historyBlocks = new BlockDerivation<StockMovement, HistoryEntry, ProductsById>(
  entryIn,
  (movement, entry, byId) => (movement.type !== 'IN' || movement.id === undefined ? entry === undefined : entry?.product === byId.get(movement.productId)),
  // A write to the stock changes a product or two: only the blocks holding their entries are looked at.
  {
    partOf: (movement) => (movement.type === 'IN' && movement.id !== undefined ? movement.productId : undefined),
    changed: (before, after) => {
      const ids = new Set<number>();
      for (const [id, product] of after) if (before.get(id) !== product) ids.add(id);
      for (const id of before.keys()) if (!after.has(id)) ids.add(id);
      return ids;
    },
  },
);

/**
 * Every "IN" movement whose product is in the list (none while the list loads), latest date
 * first, equal dates newest id first.
 */
export function historyEntries(
  movements: readonly StockMovement[] | undefined,
  products: readonly Product[] | undefined,
): HistoryEntry[] {
  if (!movements || !products) return [];
  const parts = historyBlocks.itemBlocks(movements, productsById(products));
  const entries = ([] as HistoryEntry[]).concat(...parts);
  return inOrder(parts) ? entries : sortedEntries(entries);
}

// Whether each block's entries are in the history's order, kept with the block's entries.
const orderOfParts = new WeakMap<readonly HistoryEntry[], boolean>();

const follows = (entry: HistoryEntry, next: HistoryEntry) => {
  const [time, nextTime] = [timeOf(entry.movement.date), timeOf(next.movement.date)];
  return nextTime < time || (nextTime === time && next.movement.id < entry.movement.id);
};

/**
 * Whether the entries, block by block, are in the history's order. Movements read newest first by
 * date come in it already; only some that do not (a date that is no date counts as time 0) need a
 * sort. Each block is looked at once, and then only where it meets the next.
 */
function inOrder(parts: readonly (readonly HistoryEntry[])[]): boolean {
  let last: HistoryEntry | undefined;
  for (const part of parts) {
    if (part.length === 0) continue;
    let ordered = orderOfParts.get(part);
    if (ordered === undefined) {
      ordered = part.every((entry, index) => index === 0 || follows(part[index - 1], entry));
      orderOfParts.set(part, ordered);
    }
    if (!ordered || (last && !follows(last, part[0]))) return false;
    last = part[part.length - 1];
  }
  return true;
}

/** The entries in the history's order: latest date first, equal dates newest id first. */
function sortedEntries(entries: HistoryEntry[]): HistoryEntry[] {
  const times = entries.map((entry) => timeOf(entry.movement.date));
  const order = entries.map((_, index) => index);
  order.sort((a, b) => times[b] - times[a] || entries[b].movement.id - entries[a].movement.id);
  return order.map((index) => entries[index]);
}

// An entry's search text is put together from the texts of its movement and of its product;
// those of the products (a few thousand, each shared by many entries) are made once per record.
const productTexts = perRecord((product: Product) => ({
  name: searchText([product.name]),
  buy: searchText([product.buyPrice, formatAriary(product.buyPrice)]),
  sell: searchText([product.sellPrice, formatAriary(product.sellPrice)]),
  unit: searchText([productUnitText(product)]),
}));

/** A history entry's search text: `historySearchValues` as the search box compares them. */
export function historySearchText({ movement, product }: HistoryEntry): string {
  const own = productTexts(product);
  const sellPrice = movement.sellPriceAtTime;
  return [
    own.name,
    searchText([formatDateTime(movement.date), isoDateText(movement.date), movement.quantityAdded, movement.costPriceAtTime, formatAriary(movement.costPriceAtTime)]),
    own.buy,
    sellPrice === undefined || sellPrice === null ? own.sell : searchText([sellPrice, formatAriary(sellPrice)]),
    searchText([movement.comment ?? '']),
    own.unit,
  ].join(' ');
}

/**
 * The entry history's joined search texts. An entry is known by its movement: after a change to
 * the catalogue, only the entries whose product's texts it changed make their texts again.
 */
export const entryCorpus = new SearchCorpus<HistoryEntry>({
  text: historySearchText,
  keyOf: (entry) => entry.movement,
  unchanged: (before, after) => {
    const [was, now] = [productTexts(before.product), productTexts(after.product)];
    return was.name === now.name && was.buy === now.buy && was.sell === now.sell && was.unit === now.unit;
  },
});

// The screen is mounted again at each visit of its tab, while the shared lists stay the same
// objects: the last entries made are kept, so a visit makes them again only after a write.
let lastEntries: { movements: readonly StockMovement[]; products: readonly Product[]; entries: HistoryEntry[] } | undefined;

/** `historyEntries` of the live lists, made again only when one of them is a new list. */
export function liveHistoryEntries(
  movements: readonly StockMovement[] | undefined,
  products: readonly Product[] | undefined,
): readonly HistoryEntry[] {
  if (!movements || !products) return [];
  if (lastEntries?.movements !== movements || lastEntries.products !== products) {
    lastEntries = { movements, products, entries: historyEntries(movements, products) };
  }
  return lastEntries.entries;
}

/** A product's catalogue search text, worked out once per stored record. */
export const catalogueSearchText = perRecord((product: Product) => searchText(catalogueSearchValues(product)));

warmUpWhenPreloaded('products', catalogueSearchText);
warmUpWhenPreloaded('products', productTexts);
// Once the movements are in memory, the history's entries and their joined texts are worked out
// while the page is idle, so that the tab's first visit and its first search find them ready.
warmUpOrderWhenPreloaded('stockMovements', 'date', 'desc', ({ rows }, held) => {
  const products = held('products');
  if (!products) return;
  historyBlocks.prepare(rows, productsById(products), () => entryCorpus.prepareWhenIdle(liveHistoryEntries(rows, products), undefined));
});

/** The items whose search text holds the query, as `matchesSearch` answers it, in their order. */
export function filterBySearch<T>(items: readonly T[], textOf: (item: T) => string, query: string): readonly T[] {
  const matches = searchPredicate(query);
  if (query.trim() === '') return items;
  const shown: T[] = [];
  for (const item of items) if (matches(textOf(item))) shown.push(item);
  return shown;
}
