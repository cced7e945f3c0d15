// The sales history: the client and payment texts of a sale, and the search over a few years of
// sales that stops as soon as the rows to show are found.
import {
  formatAriary,
  formatDateTime,
  formatPlainNumber,
  isoDateText,
  perRecord,
  PaymentMethod,
  ContactType,
  WALK_IN_CUSTOMER_LABEL,
  warmUpWhenPreloaded,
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

// One name list per contact list, so that the screen opened again gets the same list, and with it
// the same search texts (see `historySearchTexts`) and their joined blocks.
const namesByContacts = new WeakMap<readonly Contact[], ClientNames>();

/** `clientNamesOf` the contacts of type "CLIENT" of a shared contact list, made once per list. */
export function liveClientNames(contacts: readonly Contact[]): ClientNames {
  let names = namesByContacts.get(contacts);
  if (!names) {
    names = clientNamesOf(contacts.filter((contact) => contact.type === ContactType.CUSTOMER));
    namesByContacts.set(contacts, names);
  }
  return names;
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

// The texts of a sale that do not depend on the client list, lower-cased.
const ownTextsOf = (sale: Sale) => ({
  before: [formatDateTime(sale.date), isoDateText(sale.date), searchText(sale.totalAmount), formatAriary(sale.totalAmount)]
    .join(' ')
    .toLowerCase(),
  after: [salePaymentLabel(sale), searchText(sale.paymentRef)].join(' ').toLowerCase(),
});
// Kept per record for the sales of a client only, whose whole text a new client list changes.
const ownTexts = perRecord(ownTextsOf);

const hasClient = (sale: Sale) => sale.customerId !== undefined && sale.customerId !== null;

// The whole search text of a sale without a client of the list (most of them), which no client
// list changes: worked out once per record, in idle moments once the sales are loaded.
const walkInText = perRecord((sale: Sale) => {
  const own = ownTextsOf(sale);
  return `${own.before} ${saleCustomerLabel(sale, NO_CLIENTS).toLowerCase()} ${own.after}`;
});
const NO_CLIENTS: ClientNames = new Map();
warmUpWhenPreloaded('sales', (sale) => (hasClient(sale) ? ownTexts(sale) : walkInText(sale)));

/**
 * The search text of each sale for one client list: its date and day, its total as a plain number
 * and in Ariary, its client, its payment and its reference, joined by spaces and lower-cased.
 * The same function for the same list; each sale's text is worked out once, when first needed.
 */
export function historySearchTexts(clientNames: ClientNames): (sale: Sale) => string {
  let textOf = textsByClientList.get(clientNames);
  if (!textOf) {
    textOf = searchTextsFor(clientNames);
    textsByClientList.set(clientNames, textOf);
  }
  return textOf;
}

// One text function per client list, so that a screen opened again finds the texts it had.
const textsByClientList = new WeakMap<ClientNames, (sale: Sale) => string>();

function searchTextsFor(clientNames: ClientNames): (sale: Sale) => string {
  const withClient = perRecord((sale: Sale) => {
    const own = ownTexts(sale);
    return `${own.before} ${saleCustomerLabel(sale, clientNames).toLowerCase()} ${own.after}`;
  });
  return (sale) => (hasClient(sale) ? withClient(sale) : walkInText(sale));
}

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
