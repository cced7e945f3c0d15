import { beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation } from '../bridge/messages';
import { db, matchesSearch, ShiftStatus, TransactionType, type FinancialTransaction } from '../store';
import { resetSharedDatabase } from '../store/testing';
import {
  addFinancialTransaction,
  filterJournal,
  isInPeriod,
  shownJournal,
  journalSearchValues,
  journalTotals,
  loadJournal,
  type JournalEntryForm,
} from './journal';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));
const ask = vi.mocked(askConfirmation);

const { INCOME, EXPENSE } = TransactionType;
const local = (year: number, month: number, day: number, hours = 12, minutes = 0) =>
  new Date(year, month - 1, day, hours, minutes);

describe('isInPeriod', () => {
  it.each([
    // daily: the same local calendar day
    ['daily', local(2024, 5, 10, 0, 0), local(2024, 5, 10, 23, 59), true],
    ['daily', local(2024, 5, 9, 23, 59), local(2024, 5, 10, 0, 1), false],
    ['daily', local(2024, 5, 11, 0, 0), local(2024, 5, 10, 23, 59), false],
    // weekly: at or after seven days back at the same clock time, later dates included
    ['weekly', local(2024, 5, 3, 10, 31), local(2024, 5, 10, 10, 30), true],
    ['weekly', local(2024, 5, 3, 10, 30), local(2024, 5, 10, 10, 30), true],
    ['weekly', local(2024, 5, 3, 10, 29), local(2024, 5, 10, 10, 30), false],
    ['weekly', local(2024, 4, 26, 10, 31), local(2024, 5, 3, 10, 30), true],
    ['weekly', local(2024, 4, 26, 10, 29), local(2024, 5, 3, 10, 30), false],
    ['weekly', local(2024, 6, 1), local(2024, 5, 10), true],
    // monthly: the same month of the same year
    ['monthly', local(2024, 5, 1, 0, 0), local(2024, 5, 31, 23, 59), true],
    ['monthly', local(2023, 5, 15), local(2024, 5, 20), false],
    ['monthly', local(2024, 4, 30, 23, 59), local(2024, 5, 1, 0, 0), false],
    ['all', local(1999, 1, 1), local(2024, 5, 10), true],
    ['all', 'pas une date', local(2024, 5, 10), true],
    ['daily', 'pas une date', local(2024, 5, 10), false],
  ] as const)('%s keeps %s at %s: %s', (period, date, now, kept) => {
    expect(isInPeriod(date, period, now)).toBe(kept);
  });
});

let nextId = 1;
const entry = (fields: Partial<FinancialTransaction>): FinancialTransaction => ({
  id: nextId++,
  date: local(2024, 5, 10, 9, 0),
  type: INCOME,
  amount: 0,
  category: 'VENTE',
  description: '',
  shiftId: 1,
  ...fields,
});

describe('journal search and totals', () => {
  const NOW = local(2024, 5, 10, 18, 0);
  const entries = [
    entry({ amount: 15000, category: 'VENTE', description: 'Vente #12' }),
    entry({ amount: 1234.5, category: 'CREDIT_REGLEMENT', description: 'Règlement dette — Rasoa' }),
    entry({ type: EXPENSE, amount: 3000, category: 'Transport', description: 'Taxi-brousse' }),
    entry({ type: EXPENSE, amount: -500, category: 'Transport', description: 'Remboursement' }),
    entry({ type: EXPENSE, amount: 10.5, category: 'Loyer', description: '' }),
    entry({ amount: 999, category: 'VENTE', date: local(2024, 4, 2) }),
  ];
  const found = (search: string, period: 'daily' | 'all' = 'daily') =>
    filterJournal(entries, period, search, NOW).map((row) => row.id);

  it.each([
    ['vente', [1]],
    ['VeNtE', [1]],
    ['15000', [1]],
    ['15.000', []],
    ['1234.5', [2]],
    ['depense', [3, 4, 5]],
    ['recette', [1, 2]],
    ['10/05/2024 09:00', [1, 2, 3, 4, 5]],
    ['2024-05-10', [1, 2, 3, 4, 5]],
    ['  transport ', [3, 4]],
    ['   ', [1, 2, 3, 4, 5]],
  ])('«%s» finds %j within the day', (search, ids) => {
    expect(found(search)).toEqual(ids);
  });

  it('agrees with matchesSearch over the six texts', () => {
    for (const query of ['vente', 'e', ' 2024', 'dette — r', 'x', '1234.5 crédit', 'vente #12 recette 15000']) {
      const expected = entries.filter((row) => matchesSearch(query, journalSearchValues(row))).map((row) => row.id);
      expect(found(query, 'all')).toEqual(expected);
    }
  });

  it('totals the shown list, each amount with its own sign', () => {
    expect(journalTotals(filterJournal(entries, 'daily', '', NOW))).toEqual({
      income: 16234.5,
      expense: 2510.5,
      net: 13724,
    });
    expect(journalTotals(filterJournal(entries, 'daily', 'transport', NOW))).toEqual({
      income: 0,
      expense: 2500,
      net: -2500,
    });
    expect(journalTotals(filterJournal(entries, 'all', 'vente', NOW)).income).toBe(15999);
  });

  it('finds under "Tout" through the joined texts what testing each entry finds, also after a write', () => {
    const written = [entry({ category: 'Vente', description: 'vente #99', amount: 15 }), ...entries.slice(1)];
    for (const list of [entries, written, entries]) {
      for (const query of ['v', 've', 'vente', 'vente #', 'vente #1', 'e', 'dette', ' VENTE ', '10/05', '2024-04', '-500']) {
        expect(shownJournal(list, 'all', query, NOW).shown).toEqual(filterJournal(list, 'all', query, NOW));
      }
    }
    expect(shownJournal(entries, 'daily', 'transport', NOW).shown).toEqual(filterJournal(entries, 'daily', 'transport', NOW));
  });

  it.each([
    'vente', 'e 15000', 'depense 3000 10/05', 'recette 999 02/04/2024 12:00 2024-04', 'transport -500 1', 'r 10.5 10',
    'loyer 2', 'nan 1', '-500', '10/05/2024', 'x-brousse', 'ΣΟΦΙΑΣ', 'ς 1',
  ])('finds for «%s» what the text of every value finds, whether the dates are written out yet or not', (query) => {
    const fresh = [...entries, entry({ amount: NaN, category: 'ΣΟΦΙΑΣ', date: 'pas une date' as never })].map((row) => ({ ...row }));
    const plain = fresh.filter((row) => matchesSearch(query, journalSearchValues(row))).map((row) => row.id);
    expect(filterJournal(fresh, 'all', query, NOW).map((row) => row.id)).toEqual(plain);
    expect(filterJournal(fresh, 'all', query, NOW).map((row) => row.id)).toEqual(plain);
  });

  it('adds nothing for an amount that is not a number', () => {
    expect(journalTotals([entry({ amount: '1500' as never }), entry({ amount: 7 })]).income).toBe(7);
  });
});

describe('loadJournal', () => {
  beforeEach(resetSharedDatabase);

  it('lists the newest first, the higher id first among equal dates, then the entries without a valid date', async () => {
    const same = local(2024, 5, 10, 9, 0);
    await db.financialTransactions.bulkAdd([
      { ...entry({ date: same }), id: undefined },
      { ...entry({ date: local(2024, 5, 11) }), id: undefined },
      { ...entry({ date: undefined as never, amount: 40 }), id: undefined },
      { ...entry({ date: same }), id: undefined },
      { ...entry({ date: new Date(NaN), amount: 2 }), id: undefined },
      { ...entry({ date: local(2024, 5, 1) }), id: undefined },
    ]);
    const journal = await loadJournal();
    expect(journal.map((row) => row.id)).toEqual([2, 4, 1, 6, 5, 3]);
    // Kept under "Tout" and in its totals; no other period keeps an entry without a date.
    expect(journalTotals(filterJournal(journal, 'all', '', local(2024, 5, 11))).income).toBe(42);
    expect(filterJournal(journal, 'monthly', '', local(2024, 5, 11)).map((row) => row.id)).toEqual([2, 4, 1, 6]);
  });
});
describe('addFinancialTransaction', () => {
  const form: JournalEntryForm = { type: EXPENSE, amount: '10.5', category: ' ', description: '' };

  beforeEach(async () => {
    await resetSharedDatabase();
    ask.mockResolvedValue(true);
  });

  it('stores an entry of the open shift after one question', async () => {
    await db.shifts.bulkAdd([
      { openDate: new Date(), openBalance: 0, status: ShiftStatus.CLOSED },
      { openDate: new Date(), openBalance: 0, status: ShiftStatus.OPEN },
    ]);
    expect(await addFinancialTransaction(form)).toBe('saved');
    expect(ask.mock.calls).toEqual([['Souhaitez-vous enregistrer cette opération financière ?']]);
    const [stored] = await db.financialTransactions.toArray();
    expect(stored).toEqual({
      id: 1, date: expect.any(Date), type: EXPENSE, amount: 10.5, category: ' ', description: '', shiftId: 2,
    });
  });

  it('asks again outside a shift and stores shift 0 on Yes, Yes', async () => {
    expect(await addFinancialTransaction({ ...form, amount: '-0' })).toBe('saved');
    expect(ask).toHaveBeenLastCalledWith(
      "Aucune recette n'est ouverte. Enregistrer quand même cette opération hors recette ?",
    );
    expect(await db.financialTransactions.toArray()).toMatchObject([{ shiftId: 0, amount: -0 }]);
  });

  it.each([
    ['the first', [false], 1],
    ['the second', [true, false], 2],
  ])('stores nothing on No to %s question', async (_label, answers, asked) => {
    for (const answer of answers) ask.mockResolvedValueOnce(answer);
    expect(await addFinancialTransaction(form)).toBe('declined');
    expect(ask).toHaveBeenCalledTimes(asked);
    expect(await db.financialTransactions.count()).toBe(0);
  });

  it.each([
    { ...form, amount: '' },
    { ...form, amount: 'abc' },
    { ...form, category: '' },
  ])('asks nothing without a number and a category (%o)', async (invalid) => {
    expect(await addFinancialTransaction(invalid)).toBe('invalid');
    expect(ask).not.toHaveBeenCalled();
  });
});
