import { cleanAmount, writeTransaction, type ShopDatabase } from '../store';

/** A stored balance that is absent or not a usable number counts as nothing owed. */
export function storedBalance(balance: unknown): number {
  return typeof balance === 'number' && !Number.isNaN(balance) ? balance : 0;
}

/**
 * Adds a signed amount to a contact's running balance. Callers run it inside their own
 * read-write transaction that covers `contacts`, so the balance commits or rolls back with the
 * sale or debt that caused it; it opens a nested transaction of its own so that reading and
 * writing the balance are never split even when called alone. An id that no contact has is
 * silently skipped: the caller's transaction must not fail over a contact deleted meanwhile.
 * A balance that comes back to nothing is stored as exactly 0, not as the crumb that adding and
 * taking off fractional amounts leaves.
 */
export async function adjustContactBalance(
  database: ShopDatabase,
  contactId: number,
  amount: number,
): Promise<void> {
  // A key the store cannot use (a lost reference) cannot name a contact either.
  if (typeof contactId !== 'number' || Number.isNaN(contactId)) return;
  await writeTransaction(
    ['contacts'],
    async () => {
      const contact = await database.contacts.get(contactId);
      if (!contact) return;
      await database.contacts.update(contactId, { balance: cleanAmount(storedBalance(contact.balance) + amount) });
    },
    database,
  );
}
