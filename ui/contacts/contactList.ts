import { ContactType, formatAriary, isZeroAmount, type Contact } from '../store';
import { storedBalance } from './balance';

/** The three filter buttons of the list, in their order. */
export const CONTACT_FILTERS = [
  { id: 'ALL', label: 'Tous' },
  { id: ContactType.CUSTOMER, label: 'Clients' },
  { id: ContactType.SUPPLIER, label: 'Fournisseurs' },
] as const;
export type ContactFilter = (typeof CONTACT_FILTERS)[number]['id'];

/**
 * The contacts a search and a type filter leave, in table order. The search is not trimmed on
 * purpose: a leading space finds only names that hold that space.
 */
export function filterContacts(contacts: readonly Contact[], search: string, filter: ContactFilter): Contact[] {
  const needle = search.toLowerCase();
  return contacts.filter(
    (contact) =>
      (filter === 'ALL' || contact.type === filter) && String(contact.name ?? '').toLowerCase().includes(needle),
  );
}

export type BalanceTone = 'neutral' | 'owed' | 'favourable';

export interface BalanceDisplay {
  text: string;
  /** neutral: grey; owed: red (money the shop waits for or owes); favourable: green. */
  tone: BalanceTone;
  tag: string | null;
}

/** How a card shows a balance: its magnitude, a colour and a tag depending on sign and contact type. */
export function balanceDisplay(contact: Pick<Contact, 'type' | 'balance'>): BalanceDisplay {
  const balance = storedBalance(contact.balance);
  if (isZeroAmount(balance)) return { text: formatAriary(0), tone: 'neutral', tag: null };
  const text = formatAriary(Math.abs(balance));
  if (contact.type === ContactType.SUPPLIER) {
    return { text, tone: balance > 0 ? 'favourable' : 'owed', tag: 'Facture' };
  }
  return balance > 0 ? { text, tone: 'owed', tag: 'Dû' } : { text, tone: 'favourable', tag: 'Trop-perçu' };
}
