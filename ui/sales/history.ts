// The sales history: the client and payment texts of a sale, and the search over a few years of
// sales that stops as soon as the rows to show are found.
import {
  formatAriary,
  formatDateTime,
  formatPlainNumber,
  isoDateText,
  PaymentMethod,
  ContactType,
  SearchCorpus,
  WALK_IN_CUSTOMER_LABEL,
  warmUpOrderWhenPreloaded,
  type Contact,
  type Sale,
} from '../store';

/** Rows the history shows at most, newest first. */
export const HISTORY_LIMIT = 80;

/** Every sale the date index holds, and how the history reads its newest ones. */
export const SALE_DATES = { lower: new Date(-8.64e15), upper: new Date(8.64e15) };
export const NEWEST_FIRST = { direction: 'desc', limit: HISTORY_LIMIT } as const;

/**
 * The history's order: the sales that have a date, newest first (the date index's reverse), then
 * those without one (a text that reads as no date, a missing or invalid date, which a restore
 * may bring), the higher id first, as the journal lists its undated entries. The index's own list
 * is given back as it is when every sale has a date.
 */
export function historyOrder<T extends Sale & { id: number }>(byDateNewestFirst: readonly T[], unindexed: readonly T[]): readonly T[] {
  // The index puts texts before dates and numbers after them, newest first.
  let start = 0;
  while (start < byDateNewestFirst.length && !(byDateNewestFirst[start].date instanceof Date)) start += 1;
  let end = byDateNewestFirst.length;
  while (end > start && !(byDateNewestFirst[end - 1].date instanceof Date)) end -= 1;
  if (start === 0 && end === byDateNewestFirst.length && unindexed.length === 0) return byDateNewestFirst;
  const undated = [...byDateNewestFirst.slice(0, start), ...byDateNewestFirst.slice(end), ...unindexed].sort((a, b) => b.id - a.id);
  return [...byDateNewestFirst.slice(start, end), ...undated];
}

export type ClientNames = ReadonlyMap<number, string>;

/** The names of the contacts of type "CLIENT", by id. */
export function clientNamesOf(clients: readonly Contact[]): ClientNames {
  const names = new Map<number, string>();
  for (const client of clients) if (client.id !== undefined) names.set(client.id, client.name);
  return names;
}

// One name list per contact list, so that the screen opened again gets the same list; and the
// same list again as long as the clients' names stay the same (a payment or a debt changes a
// contact's balance, not the history's texts), so that the joined texts stay as they are.
const namesByContacts = new WeakMap<readonly Contact[], ClientNames>();
let lastNames: ClientNames | undefined;

/** `clientNamesOf` the contacts of type "CLIENT" of a shared contact list, made once per list. */
export function liveClientNames(contacts: readonly Contact[]): ClientNames {
  let names = namesByContacts.get(contacts);
  if (!names) {
    names = clientNamesOf(contacts.filter((contact) => contact.type === ContactType.CUSTOMER));
    if (lastNames && sameNames(lastNames, names)) names = lastNames;
    namesByContacts.set(contacts, names);
    lastNames = names;
  }
  return names;
}

function sameNames(a: ClientNames, b: ClientNames): boolean {
  if (a.size !== b.size) return false;
  for (const [id, name] of a) if (b.get(id) !== name) return false;
  return true;
}

/** The client's name; "Client enregistré" for a client no longer in the list; the walk-in name otherwise. */
export function saleCustomerLabel(sale: Sale, clientNames: ClientNames): string {
  if (sale.customerId !== undefined && sale.customerId !== null) {
    return clientNames.get(sale.customerId) ?? 'Client enregistré';
  }
  return sale.walkInCustomerName ? sale.walkInCustomerName : WALK_IN_CUSTOMER_LABEL;
}

export function salePaymentLabel(sale: Sale): string {
  if (sale.isCredit) return 'DETTE CLIENT';
  return sale.paymentMethod === PaymentMethod.MOBILE_MONEY ? 'MOBILE MONEY' : 'ESPÈCE';
}

// A value written into a search text as the search box compares it.
const searchText = (value: unknown): string =>
  typeof value === 'number' ? formatPlainNumber(value) : typeof value === 'string' ? value : '';

const hasClient = (sale: Sale) => sale.customerId !== undefined && sale.customerId !== null;

/**
 * The search text of a sale: its date and day, its total as a plain number and in Ariary, its
 * client, its payment and its reference, joined by spaces and lower-cased.
 */
export function saleSearchText(sale: Sale, clientNames: ClientNames): string {
  const total = sale.totalAmount;
  return `${formatDateTime(sale.date)} ${isoDateText(sale.date)} ${searchText(total)} ${formatAriary(total)} ${saleCustomerLabel(sale, clientNames)} ${salePaymentLabel(sale)} ${searchText(sale.paymentRef)}`.toLowerCase();
}

/** `saleSearchText` for one client list. */
export function historySearchTexts(clientNames: ClientNames): (sale: Sale) => string {
  return (sale) => saleSearchText(sale, clientNames);
}

/**
 * The history's joined search texts. A new client list changes only the texts of the sales of
 * a client whose name it changes.
 */
export const historyCorpus = new SearchCorpus<Sale, ClientNames>({
  text: saleSearchText,
  unchanged: (_, sale, before, after) => !hasClient(sale) || before.get(sale.customerId!) === after.get(sale.customerId!),
});

// Once the sales are in memory, their texts are joined while the page is idle, so that the first
// search of the history finds them ready.
warmUpOrderWhenPreloaded('sales', 'date', 'desc', ({ rows, unindexed }, held) => {
  const contacts = held('contacts');
  if (contacts) historyCorpus.prepareWhenIdle(historyOrder(rows, unindexed), liveClientNames(contacts));
});

/**
 * The first `limit` sales (of a list newest first) whose search text holds the trimmed,
 * lower-cased query; the walk stops once they are found. `textOf` gets each sale with its place
 * in the list.
 */
export function filterHistory<T extends Sale>(
  sales: readonly T[],
  query: string,
  textOf: (sale: T, index: number) => string,
  limit: number = HISTORY_LIMIT,
): T[] {
  const needle = query.trim().toLowerCase();
  if (needle === '') return sales.slice(0, limit);
  const found: T[] = [];
  for (let index = 0; index < sales.length; index += 1) {
    const sale = sales[index];
    if (textOf(sale, index).includes(needle)) {
      found.push(sale);
      if (found.length === limit) break;
    }
  }
  return found;
}
