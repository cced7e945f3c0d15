import { describe, expect, it } from 'vitest';
import { CreditType, type Credit } from '../store';
import { buildDebtSummaries, contactNames } from './debtLists';
import { overdueDebtGroups } from './overdue';
import { creditRecord, DAY_MS } from './testFixtures';

const NOW = new Date(2026, 2, 10, 12, 0);
const at = (hoursFromNow: number) => new Date(NOW.getTime() + hoursFromNow * 3_600_000);
const debt = (id: number, fields: Partial<Credit>): Credit & { id: number } => ({ ...creditRecord(fields), id });
const names = contactNames([
  { id: 1, name: 'Rasoa', type: 'CLIENT', balance: 0 },
  { id: 2, name: 'Hery', type: 'FOURNISSEUR', balance: 0 },
]);

describe('buildDebtSummaries', () => {
  // Newest first, as the ledger lists them.
  const ledger = [
    debt(1, { contactId: 2, amount: 3000, originalAmount: 3000, date: at(-48) }),
    debt(2, {
      contactId: 2,
      amount: 0,
      originalAmount: 5000,
      remainingAmount: 0,
      status: 'PAID',
      date: at(-1),
      paymentHistory: [{ amount: 5000, paymentDate: at(-1) }],
    }),
    debt(3, { contactId: 1, amount: 800, originalAmount: 0, date: at(-2) }),
    debt(4, { contactId: 9, amount: 700, originalAmount: 700, date: at(-30 * 24) }),
  ].sort((a, b) => b.date.getTime() - a.date.getTime());

  it('sums each contact in ascending id, newest debt first, and names a lost contact "Inconnu"', () => {
    const summaries = buildDebtSummaries(ledger, names, NOW);
    expect(summaries.map(({ contactId, name, items }) => [contactId, name, items.map((item) => item.id)])).toEqual([
      [1, 'Rasoa', [3]],
      [2, 'Hery', [2, 1]],
      [9, 'Inconnu', [4]],
    ]);
    expect(summaries[1]).toMatchObject({ totalOriginal: 8000, totalRemaining: 3000, totalPaidSoFar: 5000, totalDailyRemaining: 0 });
    expect(summaries[0]).toMatchObject({ totalOriginal: 800, totalRemaining: 800, totalDailyRemaining: 800 });
  });

  it('counts in the daily total only the debts dated today, local time', () => {
    const tomorrow = new Date(NOW.getTime() + DAY_MS);
    expect(buildDebtSummaries(ledger, names, tomorrow)[0].totalDailyRemaining).toBe(0);
  });
});

describe('overdueDebtGroups', () => {
  it('groups overdue unpaid debts per contact, "PARTIAL" before "PENDING", each by id', () => {
    const credits = [
      debt(1, { contactId: 2, amount: 1000, dueDate: at(-5) }),
      debt(2, { contactId: 1, amount: 3000, dueDate: at(-1) }),
      debt(3, { contactId: 1, amount: 5000, dueDate: at(24) }),
      debt(4, { contactId: 1, amount: 1500, remainingAmount: 1500, status: 'PARTIAL', dueDate: NOW }),
      debt(5, { contactId: 1, amount: 0, remainingAmount: 0, status: 'PAID', dueDate: at(-9) }),
      debt(6, { contactId: 1, amount: 400 }),
      debt(7, { contactId: 3, amount: 0, dueDate: at(-9) }),
      debt(8, { contactId: 2, type: CreditType.SUPPLIER_CREDIT, amount: 200, remainingAmount: 200, status: 'PARTIAL', dueDate: at(-3) }),
    ];
    const groups = overdueDebtGroups(credits, names, NOW);
    expect(groups.map(({ contactId, contactName, totalRemaining, credits: due }) => [contactId, contactName, totalRemaining, due.map((c) => c.id)])).toEqual([
      [1, 'Rasoa', 4500, [4, 2]],
      [2, 'Hery', 1200, [8, 1]],
    ]);
    expect(overdueDebtGroups(credits, names, at(-4))).toEqual([expect.objectContaining({ contactId: 2, totalRemaining: 1000 })]);
  });
});
