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

// The costly part of an entry's search text, which depends on the movement alone: worked out in
// idle moments once the movements are in memory (see the end of this module).
const entryDateTexts = perRecord((movement: StockMovement) => [formatDateTime(movement.date), isoDateText(movement.date)] as const);

export function historySearchValues({ movement, product }: HistoryEntry): SearchValue[] {
  const sellPrice = entrySellPrice({ movement, product });
  const [dateTime, isoDay] = entryDateTexts(movement);
  return [
    product.name,
    dateTime,
    isoDay,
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
const historyBlocks = new BlockDerivation<StockMovement, HistoryEntry, ProductsById>(entryIn, (movement, entry, byId) =>
  movement.type !== 'IN' || movement.id === undefined ? entry === undefined : entry?.product === byId.get(movement.productId),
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
  const entries = historyBlocks.list(movements, productsById(products));
  // Movements read newest first by date come in this order already; the sort is needed only
  // when some do not (a date that is no date counts as time 0).
  let ordered = true;
  let last = Infinity;
  for (let index = 0; ordered && index < entries.length; index += 1) {
    const time = timeOf(entries[index].movement.date);
    if (time > last || (time === last && entries[index].movement.id > entries[index - 1].movement.id)) ordered = false;
    last = time;
  }
  if (ordered) return entries;
  const times = entries.map((entry) => timeOf(entry.movement.date));
  const order = entries.map((_, index) => index);
  order.sort((a, b) => times[b] - times[a] || entries[b].movement.id - entries[a].movement.id);
  return order.map((index) => entries[index]);
}

// An entry's search text is that of `historySearchValues`, put together from the texts of its
// movement and of its product, each made once: after a write to the stock only the records it
// touched make their texts again, and the movements' texts are made while the page is idle.
const movementTexts = perRecord((movement: StockMovement) => ({
  middle: searchText([...entryDateTexts(movement), movement.quantityAdded, movement.costPriceAtTime, formatAriary(movement.costPriceAtTime)]),
  sell: movement.sellPriceAtTime === undefined || movement.sellPriceAtTime === null
    ? undefined
    : searchText([movement.sellPriceAtTime, formatAriary(movement.sellPriceAtTime)]),
  comment: searchText([movement.comment ?? '']),
}));
const productTexts = perRecord((product: Product) => ({
  name: searchText([product.name]),
  buy: searchText([product.buyPrice, formatAriary(product.buyPrice)]),
  sell: searchText([product.sellPrice, formatAriary(product.sellPrice)]),
  unit: searchText([productUnitText(product)]),
}));

/** A history entry's search text, worked out once per entry. */
export const historySearchText = perRecord((entry: HistoryEntry) => {
  const movement = movementTexts(entry.movement);
  const product = productTexts(entry.product);
  // Joined into one flat text: a text put together with `+` is a chain of pieces that the first
  // search over a few hundred thousand entries would have to copy into one, all in one task.
  return [product.name, movement.middle, product.buy, movement.sell ?? product.sell, movement.comment, product.unit].join(' ');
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

/** A filtered list with what it was worked out from. */
export interface SearchedList<T> {
  items: readonly T[];
  query: string;
  shown: readonly T[];
}

/**
 * `filterBySearch`, from the last filtered list when it can: a query that holds the previous one
 * (the next keystroke of a word) finds only items that the previous one found, so only those are
 * looked at again.
 */
export function nextSearchedList<T>(
  previous: SearchedList<T> | undefined,
  items: readonly T[],
  textOf: (item: T) => string,
  query: string,
): SearchedList<T> {
  const needle = query.trim().toLowerCase();
  const before = previous?.query.trim().toLowerCase() ?? '';
  const narrowing = previous !== undefined && previous.items === items && before !== '' && needle.includes(before);
  return { items, query, shown: filterBySearch(narrowing ? previous.shown : items, textOf, query) };
}

/** A product's catalogue search text, worked out once per stored record. */
export const catalogueSearchText = perRecord((product: Product) => searchText(catalogueSearchValues(product)));

warmUpWhenPreloaded('products', catalogueSearchText);
warmUpWhenPreloaded('products', productTexts);
warmUpWhenPreloaded('stockMovements', (movement) => (movement.type === 'IN' ? movementTexts(movement) : undefined));
warmUpOrderWhenPreloaded('stockMovements', 'date', 'desc', ({ rows }, held) => {
  const products = held('products');
  if (products) historyBlocks.prepare(rows, productsById(products));
});

/** The items whose search text holds the query, as `matchesSearch` answers it, in their order. */
export function filterBySearch<T>(items: readonly T[], textOf: (item: T) => string, query: string): readonly T[] {
  const matches = searchPredicate(query);
  if (query.trim() === '') return items;
  const shown: T[] = [];
  for (const item of items) if (matches(textOf(item))) shown.push(item);
  return shown;
}
