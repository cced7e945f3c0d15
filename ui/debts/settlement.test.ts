import { beforeEach, describe, expect, it, vi } from 'vitest';
import { showMessage } from '../bridge/messages';
import { ContactType, CreditType, type Credit, type ShopDatabase } from '../store';
import { freshDatabase } from '../store/testing';
import { NO_OPEN_SHIFT_MESSAGE, settleDebts, settlementPlan, type SettlementRequest } from './settlement';
import { DAY_MS, openShiftNow, storeContact, storeCredits } from './testFixtures';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));

let database: ShopDatabase;
beforeEach(async () => {
  database = await freshDatabase(database);
});

const T0 = new Date('2026-03-01T09:00:00.000Z').getTime();
const day = (n: number) => new Date(T0 + n * DAY_MS);

/** The debts as the debts screen lists them: newest first, higher id first among equal dates. */
const newestFirst = (credits: Credit[]) =>
  [...credits].sort((a, b) => b.date.getTime() - a.date.getTime() || (b.id ?? 0) - (a.id ?? 0));

function request(credits: readonly Credit[], fields: Partial<SettlementRequest> = {}): SettlementRequest {
  return {
    contactName: 'Rasoa',
    credits,
    amountText: '',
    nextDueDay: '',
    reason: '',
    withAccounting: true,
    place: 'credits-screen',
    ...fields,
  };
}

/** A client who owes 10 000 over three debts: A (oldest) 3 000, B 5 000, C (newest) 2 000. */
async function threeClientDebts() {
  const contactId = await storeContact(database, { balance: 10000 });
  const stored = await storeCredits(database, [
    { contactId, amount: 3000, date: day(0), description: 'A', dueDate: day(5) },
    { contactId, amount: 5000, date: day(1), description: 'B', dueDate: day(6) },
    { contactId, amount: 2000, date: day(2), description: 'C', dueDate: day(7) },
  ]);
  return { contactId, credits: newestFirst(stored) };
}

const balanceOf = async (id: number) => (await database.contacts.get(id))?.balance;
const creditsById = async () => database.credits.toArray();

describe('settleDebts', () => {
  it('pays the oldest debts first, moves the balance and books one income entry in the open shift', async () => {
    const { contactId, credits } = await threeClientDebts();
    const shiftId = await openShiftNow(database);
    expect(await settleDebts(request(credits, { amountText: '6000' }), database)).toBe('settled');

    const [a, b, c] = await creditsById();
    expect(a).toMatchObject({ status: 'PAID', remainingAmount: 0, amount: 0, originalAmount: 3000 });
    expect(a.paymentHistory).toEqual([{ amount: 3000, paymentDate: expect.any(Date) }]);
    expect(b).toMatchObject({ status: 'PARTIAL', remainingAmount: 2000, amount: 2000, originalAmount: 5000, dueDate: day(6) });
    expect(b.paymentHistory).toEqual([{ amount: 3000, paymentDate: a.paymentHistory![0].paymentDate }]);
    expect(c).toMatchObject({ status: 'PENDING', amount: 2000 });
    expect(c).not.toHaveProperty('paymentHistory');
    expect(await balanceOf(contactId)).toBe(4000);
    expect(await database.financialTransactions.toArray()).toEqual([
      {
        id: 1,
        date: expect.any(Date),
        type: 'RECETTE',
        amount: 6000,
        category: 'CREDIT_REGLEMENT',
        description: 'Règlement dette — Rasoa',
        shiftId,
      },
    ]);
    expect(showMessage).not.toHaveBeenCalled();
  });

  it('refuses an accounted settlement without an open shift, before looking at the amount', async () => {
    const { contactId, credits } = await threeClientDebts();
    expect(await settleDebts(request(credits, { amountText: '-4' }), database)).toBe('no-open-shift');
    expect(showMessage).toHaveBeenCalledWith(NO_OPEN_SHIFT_MESSAGE);
    expect(await settleDebts(request(credits, { amountText: '1000' }), database)).toBe('no-open-shift');
    expect((await creditsById()).map((credit) => credit.status)).toEqual(['PENDING', 'PENDING', 'PENDING']);
    expect(await balanceOf(contactId)).toBe(10000);
  });

  it('"Externe seulement" needs no shift and writes no journal entry', async () => {
    const { contactId, credits } = await threeClientDebts();
    expect(await settleDebts(request(credits, { amountText: '10000', withAccounting: false }), database)).toBe('settled');
    expect((await creditsById()).map((credit) => [credit.status, credit.remainingAmount])).toEqual([
      ['PAID', 0],
      ['PAID', 0],
      ['PAID', 0],
    ]);
    expect(await balanceOf(contactId)).toBe(0);
    expect(await database.financialTransactions.count()).toBe(0);
  });

  it('settles supplier debts as an expense, the balance rising toward 0, unrounded', async () => {
    const contactId = await storeContact(database, { type: ContactType.SUPPLIER, balance: -7000 });
    const stored = await storeCredits(database, [
      { contactId, type: CreditType.SUPPLIER_CREDIT, amount: 4000, date: day(0) },
      { contactId, type: CreditType.SUPPLIER_CREDIT, amount: 3000, date: day(1) },
    ]);
    await openShiftNow(database);
    expect(await settleDebts(request(newestFirst(stored), { amountText: '4500.5' }), database)).toBe('settled');
    expect(await balanceOf(contactId)).toBe(-2499.5);
    expect((await creditsById()).map((credit) => [credit.status, credit.remainingAmount])).toEqual([
      ['PAID', 0],
      ['PARTIAL', 2499.5],
    ]);
    const [entry] = await database.financialTransactions.toArray();
    expect(entry).toMatchObject({ type: 'DEPENSE', amount: 4500.5 });
  });

  it.each([
    ['credits-screen', '0', 'Montant invalide.'],
    ['credits-screen', '', 'Montant invalide.'],
    ['credits-screen', '10000.01', 'Montant invalide.'],
    ['overdue-alerts', '-5', 'Montant invalide. Saisissez un montant entre 1 et 10000 Ar.'],
    ['overdue-alerts', 'abc', 'Montant invalide. Saisissez un montant entre 1 et 10000 Ar.'],
  ] as const)('from the %s refuses «%s» with the caller\'s text and writes nothing', async (place, amountText, text) => {
    const { contactId, credits } = await threeClientDebts();
    await openShiftNow(database);
    expect(await settleDebts(request(credits, { amountText, place }), database)).toBe('invalid-amount');
    expect(showMessage).toHaveBeenCalledWith(text);
    expect((await creditsById()).every((credit) => credit.status === 'PENDING' && !credit.paymentHistory)).toBe(true);
    expect(await balanceOf(contactId)).toBe(10000);
    expect(await database.financialTransactions.count()).toBe(0);
  });

  it('carries the next due day and the trimmed reason, and pays off a debt that owes nothing', async () => {
    const contactId = await storeContact(database, { balance: 5000 });
    const stored = await storeCredits(database, [
      { contactId, amount: 0, date: day(0), dueDate: day(1) },
      { contactId, amount: 2000, date: day(1), dueDate: day(2) },
      { contactId, amount: 3000, date: day(2), dueDate: day(3) },
      { contactId, amount: 4000, date: day(3), dueDate: day(4) },
    ]);
    await openShiftNow(database);
    const settled = await settleDebts(
      request(newestFirst(stored), { amountText: '3000', nextDueDay: '2026-04-15', reason: '  acompte  ' }),
      database,
    );
    expect(settled).toBe('settled');
    const next = new Date('2026-04-15T00:00:00.000Z');
    const [zero, paidOff, partial, untouched] = await creditsById();
    expect(zero).toMatchObject({ status: 'PAID', dueDate: day(1) });
    expect(zero.paymentHistory).toEqual([{ amount: 0, paymentDate: expect.any(Date), nextDueDate: next, reason: 'acompte' }]);
    expect(paidOff).toMatchObject({ status: 'PAID', dueDate: day(2) });
    expect(paidOff.paymentHistory?.[0]).toMatchObject({ amount: 2000, nextDueDate: next });
    expect(partial).toMatchObject({ status: 'PARTIAL', remainingAmount: 2000, dueDate: next });
    expect(untouched).toMatchObject({ status: 'PENDING', dueDate: day(4) });
    const [entry] = await database.financialTransactions.toArray();
    expect(entry.description).toBe('Règlement dette — Rasoa — Motif : acompte');

    await settleDebts(request([partial], { amountText: '500', reason: '   ' }), database);
    const line = (await database.credits.get(partial.id!))!.paymentHistory![1];
    expect(line).toEqual({ amount: 500, paymentDate: expect.any(Date) });
    expect((await database.financialTransactions.get(2))?.description).toBe('Règlement dette — Rasoa');
  });

  it('never applies one payment twice from two panels opened on the same debts', async () => {
    const { contactId, credits } = await threeClientDebts();
    await openShiftNow(database);
    // Both panels were opened before either settled: both hold the same, soon stale, list.
    const outcomes = await Promise.all([
      settleDebts(request(credits, { amountText: '10000' }), database),
      settleDebts(request(credits, { amountText: '10000' }), database),
    ]);
    expect(outcomes).toEqual(['settled', 'invalid-amount']);
    expect(showMessage).toHaveBeenCalledWith('Montant invalide.');
    expect(await balanceOf(contactId)).toBe(0);
    expect(await database.financialTransactions.count()).toBe(1);
    expect((await creditsById()).map((credit) => credit.paymentHistory?.length)).toEqual([1, 1, 1]);
  });

  it('adds a second partial payment from a stale panel to the history as stored now', async () => {
    const { contactId, credits } = await threeClientDebts();
    await openShiftNow(database);
    expect(await settleDebts(request(credits, { amountText: '4000' }), database)).toBe('settled');
    expect(await settleDebts(request(credits, { amountText: '4000' }), database)).toBe('settled');
    const [a, b, c] = await creditsById();
    expect(a.paymentHistory?.map((line) => line.amount)).toEqual([3000]);
    expect(b).toMatchObject({ status: 'PAID', remainingAmount: 0 });
    expect(b.paymentHistory?.map((line) => line.amount)).toEqual([1000, 4000]);
    expect(c).toMatchObject({ status: 'PENDING' });
    expect(await balanceOf(contactId)).toBe(2000);
    // What is owed now is 2 000, whatever the stale panel still shows.
    expect(await settleDebts(request(credits, { amountText: '2000.5' }), database)).toBe('invalid-amount');
  });

  it('settles one type at a time for a contact with both, starting with the oldest debt', async () => {
    const contactId = await storeContact(database, { balance: 0 });
    const stored = await storeCredits(database, [
      { contactId, type: CreditType.SUPPLIER_CREDIT, amount: 4000, date: day(0) },
      { contactId, type: CreditType.CUSTOMER_CREDIT, amount: 5000, date: day(1) },
      { contactId, type: CreditType.SUPPLIER_CREDIT, amount: 1000, date: day(2) },
    ]);
    const credits = newestFirst(stored);
    await openShiftNow(database);
    expect(settlementPlan(credits)).toMatchObject({ type: 'CREDIT_FOURNISSEUR', total: 5000, otherTotal: 5000 });

    expect(await settleDebts(request(credits, { amountText: '9000' }), database)).toBe('invalid-amount');
    expect(await settleDebts(request(credits, { amountText: '5000' }), database)).toBe('settled');
    expect((await creditsById()).map((credit) => credit.status)).toEqual(['PAID', 'PENDING', 'PAID']);
    expect(await balanceOf(contactId)).toBe(5000);
    expect(await database.financialTransactions.toArray()).toEqual([expect.objectContaining({ type: 'DEPENSE', amount: 5000 })]);

    // With the supplier side settled, the same list now settles the client debt, as income.
    expect(settlementPlan(await creditsById())).toMatchObject({ type: 'CREDIT_CLIENT', total: 5000 });
    expect(await settleDebts(request(newestFirst(await creditsById()), { amountText: '5000' }), database)).toBe('settled');
    expect((await database.financialTransactions.get(2))?.type).toBe('RECETTE');
    expect(await balanceOf(contactId)).toBe(0);
  });

  it.each([
    ['the whole total at once', ['2503.2']],
    ['a round part, then the offered rest', ['1000', '1503.2']],
  ])('pays fractional debts to the last Ariary with %s', async (_case, amounts) => {
    // Two sales on credit of 1 001 and 1 085 Ar at 20 % VAT.
    const contactId = await storeContact(database, { balance: 2503.2 });
    await storeCredits(database, [
      { contactId, amount: 1201.2, date: day(0) },
      { contactId, amount: 1302, date: day(1) },
    ]);
    for (const amountText of amounts) {
      const credits = newestFirst(await creditsById());
      expect(await settleDebts(request(credits, { amountText, withAccounting: false }), database)).toBe('settled');
    }
    expect((await creditsById()).map((credit) => [credit.status, credit.remainingAmount, credit.amount])).toEqual([
      ['PAID', 0, 0],
      ['PAID', 0, 0],
    ]);
    expect(await balanceOf(contactId)).toBe(0);
  });

  it('takes the type to settle from the oldest debt that still owes something', async () => {
    const contactId = await storeContact(database, { balance: 1302 });
    const stored = await storeCredits(database, [
      // A sale on credit of total 0, older than everything else.
      { contactId, type: CreditType.SUPPLIER_CREDIT, amount: 0, date: day(0) },
      { contactId, type: CreditType.CUSTOMER_CREDIT, amount: 1302, date: day(1) },
    ]);
    expect(settlementPlan(newestFirst(stored))).toMatchObject({ type: 'CREDIT_CLIENT', total: 1302, otherTotal: 0 });
    expect(await settleDebts(request(newestFirst(stored), { amountText: '1302', withAccounting: false }), database)).toBe('settled');
    // The settlement is full: the debt that owes nothing is paid too, with a line of 0.
    const [empty, client] = await creditsById();
    expect([empty.status, client.status]).toEqual(['PAID', 'PAID']);
    expect(empty.paymentHistory?.map((line) => line.amount)).toEqual([0]);
    expect(await balanceOf(contactId)).toBe(0);
  });

  it('skips a debt moved to another contact since the panel was opened', async () => {
    const { contactId, credits } = await threeClientDebts();
    const other = await storeContact(database, { name: 'Hery', balance: 0 });
    const moved = credits.find((credit) => credit.description === 'A')!;
    await database.credits.update(moved.id!, { contactId: other });
    // What the contact owes now is B and C: 7 000.
    expect(await settleDebts(request(credits, { amountText: '10000', withAccounting: false }), database)).toBe('invalid-amount');
    expect(await settleDebts(request(credits, { amountText: '7000', withAccounting: false }), database)).toBe('settled');
    expect((await creditsById()).map((credit) => credit.status)).toEqual(['PENDING', 'PAID', 'PAID']);
    expect(await balanceOf(contactId)).toBe(3000);
    expect(await balanceOf(other)).toBe(0);
  });

  it('pays the caller\'s first among equal dates', async () => {
    const contactId = await storeContact(database);
    const stored = await storeCredits(database, [
      { contactId, amount: 1000, date: day(0) },
      { contactId, amount: 1000, date: day(0) },
    ]);
    await settleDebts(request(newestFirst(stored), { amountText: '1000', withAccounting: false }), database);
    expect((await creditsById()).map((credit) => credit.status)).toEqual(['PENDING', 'PAID']);
  });

  it('rolls every write back when the transaction fails', async () => {
    const { contactId, credits } = await threeClientDebts();
    await openShiftNow(database);
    vi.spyOn(database.financialTransactions, 'add').mockRejectedValueOnce(new Error('disque plein'));
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await settleDebts(request(credits, { amountText: '6000' }), database)).toBe('failed');
    expect(consoleError).toHaveBeenCalledTimes(1);
    expect((await creditsById()).map((credit) => credit.status)).toEqual(['PENDING', 'PENDING', 'PENDING']);
    expect(await balanceOf(contactId)).toBe(10000);
  });
});
