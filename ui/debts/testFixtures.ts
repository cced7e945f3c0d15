// Test fixtures for the debt modules: contacts, debts and shifts written straight into a database.
import { ContactType, CreditType, ShiftStatus, type Contact, type Credit, type ShopDatabase } from '../store';

export const DAY_MS = 86_400_000;

export function creditRecord(fields: Partial<Credit> = {}): Credit {
  return {
    contactId: 1,
    type: CreditType.CUSTOMER_CREDIT,
    amount: 1000,
    originalAmount: fields.amount ?? 1000,
    date: new Date('2026-03-01T09:00:00.000Z'),
    status: 'PENDING',
    description: '',
    ...fields,
  };
}

/** Adds debts and answers them as stored, ids included, in the order given. */
export async function storeCredits(database: ShopDatabase, credits: Partial<Credit>[]): Promise<(Credit & { id: number })[]> {
  const ids = (await database.credits.bulkAdd(credits.map(creditRecord), { allKeys: true })) as number[];
  return (await database.credits.bulkGet(ids)) as (Credit & { id: number })[];
}

export async function storeContact(database: ShopDatabase, fields: Partial<Contact> = {}): Promise<number> {
  return (await database.contacts.add({ name: 'Rasoa', type: ContactType.CUSTOMER, phone: '', address: '', balance: 0, ...fields })) as number;
}

export async function openShiftNow(database: ShopDatabase): Promise<number> {
  return (await database.shifts.add({ openDate: new Date(), openBalance: 0, status: ShiftStatus.OPEN })) as number;
}
