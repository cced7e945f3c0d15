// Test fixture until the debts module's settlement is available: pays `amount` on one debt as a
// settlement with accounting impact does (payment line, remainder, status, balance, journal).
import { creditPaidTotal, creditRemaining } from '../debts/creditAmounts';
import type { Credit, ShopDatabase } from '../store';

export async function settle(database: ShopDatabase, debt: Credit, amount: number, shiftId: number): Promise<void> {
  await database.transaction('rw', ['credits', 'contacts', 'financialTransactions'], async () => {
    const now = new Date();
    const remainder = creditRemaining(debt) - amount;
    await database.credits.update(debt.id!, {
      status: remainder <= 0 ? 'PAID' : 'PARTIAL',
      remainingAmount: Math.max(0, remainder),
      amount: Math.max(0, remainder),
      paymentHistory: [...(debt.paymentHistory ?? []), { amount, paymentDate: now }],
    });
    const contact = await database.contacts.get(debt.contactId);
    if (contact) await database.contacts.update(debt.contactId, { balance: contact.balance - amount });
    await database.financialTransactions.add({
      date: now, type: 'RECETTE', amount, category: 'CREDIT_REGLEMENT', description: 'Règlement dette', shiftId,
    });
  });
  void creditPaidTotal;
}
