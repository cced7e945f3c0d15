// The sales history: the client and payment texts of a sale, and the search over a few years of
// sales that stops as soon as the rows to show are found.
import {
  formatAriary,
  formatDateTime,
  formatPlainNumber,
  isoDateText,
  perRecord,
  PaymentMethod,
  WALK_IN_CUSTOMER_LABEL,
  type Contact,
  type Sale,
} from '../store';

/** Rows the history shows at most, newest first. */
export const HISTORY_LIMIT = 80;

export type ClientNames = ReadonlyMap<number, string>;

/** The names of the contacts of type "CLIENT", by id. */
export function clientNamesOf(clients: readonly Contact[]): ClientNames {
  const names = new Map<number, string>();
  for (const client of clients) if (client.id !== undefined) names.set(client.id, client.name);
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

// The texts of a sale that do not depend on the client list, lower-cased once per record.
const ownTexts = perRecord((sale: Sale) => ({
  before: [formatDateTime(sale.date), isoDateText(sale.date), searchText(sale.totalAmount), formatAriary(sale.totalAmount)]
    .join(' ')
    .toLowerCase(),
  after: [salePaymentLabel(sale), searchText(sale.paymentRef)].join(' ').toLowerCase(),
}));

/**
 * The search text of each sale for one client list: its date and day, its total as a plain number
 * and in Ariary, its client, its payment and its reference, joined by spaces and lower-cased.
 * Make one per client list; each sale's text is worked out once, when a search first reaches it.
 */
export function historySearchTexts(clientNames: ClientNames): (sale: Sale) => string {
  return perRecord((sale: Sale) => {
    const own = ownTexts(sale);
    return `${own.before} ${saleCustomerLabel(sale, clientNames).toLowerCase()} ${own.after}`;
  });
}

/**
 * The first `limit` sales (of a list newest first) whose search text holds the trimmed,
 * lower-cased query; the walk stops once they are found.
 */
export function filterHistory<T extends Sale>(
  sales: readonly T[],
  query: string,
  textOf: (sale: T) => string,
  limit: number = HISTORY_LIMIT,
): T[] {
  const needle = query.trim().toLowerCase();
  if (needle === '') return sales.slice(0, limit);
  const found: T[] = [];
  for (const sale of sales) {
    if (textOf(sale).includes(needle)) {
      found.push(sale);
      if (found.length === limit) break;
    }
  }
  return found;
}
