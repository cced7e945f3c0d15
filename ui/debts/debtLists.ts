import { CreditType, type Contact, type Credit } from '../store';
import { creditPaidTotal, creditRemaining } from './creditAmounts';

export const UNKNOWN_CONTACT = 'Inconnu';

/** The name of each contact by id; a debt whose contact is gone is named "Inconnu". */
export function contactNames(contacts: readonly Contact[]): ReadonlyMap<number, string> {
  const names = new Map<number, string>();
  for (const contact of contacts) if (contact.id !== undefined) names.set(contact.id, contact.name);
  return names;
}

export const nameOf = (names: ReadonlyMap<number, string>, contactId: number): string =>
  names.get(contactId) ?? UNKNOWN_CONTACT;

/** The ledger's tabs, in their order. */
export const LEDGER_TABS = [
  { id: 'ALL', label: 'Tous' },
  { id: CreditType.CUSTOMER_CREDIT, label: 'Dettes Clients' },
  { id: CreditType.SUPPLIER_CREDIT, label: 'Nos Dettes' },
] as const;
export type LedgerTab = (typeof LEDGER_TABS)[number]['id'];

export function ledgerTabRows<T extends Credit>(ledger: readonly T[], tab: LedgerTab): readonly T[] {
  return tab === 'ALL' ? ledger : ledger.filter((credit) => credit.type === tab);
}

/** The initial amount of a debt: `originalAmount`, or `amount` when that is 0 or absent. */
export function initialAmount(credit: Credit): number {
  const original = Number(credit.originalAmount ?? 0);
  return original ? original : Number(credit.amount ?? 0);
}

export interface ContactDebtSummary<T extends Credit = Credit> {
  contactId: number;
  name: string;
  totalOriginal: number;
  totalRemaining: number;
  totalPaidSoFar: number;
  /** What is owed on the debts dated today, local calendar day. */
  totalDailyRemaining: number;
  /** All its debts, of both types and every status, newest first. */
  items: T[];
}

function timeOf(value: unknown): number {
  if (value instanceof Date) return value.getTime();
  if (typeof value === 'string' || typeof value === 'number') return new Date(value).getTime();
  return NaN;
}

/** One summary per contact with debts, in ascending contact id, from the ledger (newest first). */
export function buildDebtSummaries<T extends Credit>(
  ledger: readonly T[],
  names: ReadonlyMap<number, string>,
  now: Date,
): ContactDebtSummary<T>[] {
  const dayStart = new Date(now.getFullYear(), now.getMonth(), now.getDate()).getTime();
  const dayEnd = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1).getTime();
  const byContact = new Map<number, ContactDebtSummary<T>>();
  for (const credit of ledger) {
    let summary = byContact.get(credit.contactId);
    if (!summary) {
      summary = {
        contactId: credit.contactId,
        name: nameOf(names, credit.contactId),
        totalOriginal: 0,
        totalRemaining: 0,
        totalPaidSoFar: 0,
        totalDailyRemaining: 0,
        items: [],
      };
      byContact.set(credit.contactId, summary);
    }
    const remaining = creditRemaining(credit);
    summary.totalOriginal += initialAmount(credit);
    summary.totalRemaining += remaining;
    summary.totalPaidSoFar += creditPaidTotal(credit);
    const time = timeOf(credit.date);
    if (time >= dayStart && time < dayEnd) summary.totalDailyRemaining += remaining;
    summary.items.push(credit);
  }
  return [...byContact.values()].sort((a, b) => a.contactId - b.contactId);
}

/** Whether a due date has come at `now` (a debt due exactly now counts). */
export function isDue(dueDate: unknown, now: Date): boolean {
  const time = timeOf(dueDate);
  return !Number.isNaN(time) && time <= now.getTime();
}
