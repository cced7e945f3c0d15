import { beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation, showMessage } from '../bridge/messages';
import { ContactType, CreditType, type ShopDatabase } from '../store';
import { freshDatabase } from '../store/testing';
import {
  AMOUNT_KEPT_MESSAGE,
  amountEditable,
  debtEditFor,
  debtFormFor,
  deleteCredit,
  dueDateOf,
  EMPTY_DEBT_FORM,
  INVALID_DEBT_MESSAGE,
  saveCredit,
  type DebtForm,
} from './debtEntry';
import { settleDebts } from './settlement';
import { storeContact, storeCredits } from './testFixtures';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));
const ask = vi.mocked(askConfirmation);

let database: ShopDatabase;
beforeEach(async () => {
  database = await freshDatabase(database);
  ask.mockResolvedValue(true);
});

const form = (fields: Partial<DebtForm>): DebtForm => ({ ...EMPTY_DEBT_FORM, contactId: '1', ...fields });

describe('dueDateOf', () => {
  it('is the due day at the due time in local time, and none without a day', () => {
    expect(dueDateOf('2025-03-10', '08:00')).toEqual(new Date(2025, 2, 10, 8, 0));
    expect(dueDateOf('2025-03-10', '')).toEqual(new Date(2025, 2, 10, 0, 0));
    expect(dueDateOf('', '08:00')).toBeUndefined();
  });
});

describe('saveCredit, new debt', () => {
  it.each([
    [ContactType.CUSTOMER, 2000, CreditType.CUSTOMER_CREDIT, 12000],
    [ContactType.SUPPLIER, -3000, CreditType.SUPPLIER_CREDIT, -13000],
    [ContactType.SUPPLIER, -3000, CreditType.CUSTOMER_CREDIT, 7000],
  ])('on a %s with balance %s, a %s of 10 000 leaves %s', async (contactType, balance, type, expected) => {
    await storeContact(database, { type: contactType, balance });
    const saved = await saveCredit(form({ type, amount: '10000', comment: ' Facture #88', dueDay: '2025-03-10' }), null, database);
    expect(saved).toBe('saved');
    expect(ask).toHaveBeenCalledWith('Enregistrer cette nouvelle dette ?');
    expect((await database.contacts.get(1))?.balance).toBe(expected);
    const [credit] = await database.credits.toArray();
    expect(credit).toEqual({
      id: 1,
      contactId: 1,
      type,
      amount: 10000,
      originalAmount: 10000,
      date: expect.any(Date),
      dueDate: new Date(2025, 2, 10, 8, 0),
      status: 'PENDING',
      description: ' Facture #88',
    });
  });

  it.each([['0'], ['-5'], ['abc'], ['0.0000001']])('asks, then refuses the amount «%s» and writes nothing', async (amount) => {
    await storeContact(database, { balance: 0 });
    expect(await saveCredit(form({ amount }), null, database)).toBe('invalid');
    expect(ask).toHaveBeenCalledTimes(1);
    expect(showMessage).toHaveBeenCalledWith(INVALID_DEBT_MESSAGE);
    expect(await database.credits.count()).toBe(0);
  });

  it('writes nothing on No, and adds a debt for a lost contact without a balance change', async () => {
    ask.mockResolvedValueOnce(false);
    expect(await saveCredit(form({ amount: '12.5' }), null, database)).toBe('declined');
    expect(await database.credits.count()).toBe(0);
    expect(await saveCredit(form({ contactId: '7', amount: '12.5' }), null, database)).toBe('saved');
    expect(await database.credits.toArray()).toEqual([expect.objectContaining({ contactId: 7, amount: 12.5 })]);
    expect(await database.contacts.count()).toBe(0);
  });
});

describe('saveCredit, edit', () => {
  it('sets what a never-settled debt owes, removes an emptied due date and leaves the balance', async () => {
    await storeContact(database, { balance: 10000 });
    const [credit] = await storeCredits(database, [{ amount: 10000, dueDate: new Date(2026, 3, 1, 8, 0) }]);
    const filled = debtFormFor(credit, true);
    expect(filled).toMatchObject({ contactId: '1', amount: '10000', dueDay: '2026-04-01', dueTime: '08:00' });
    const saved = await saveCredit({ ...filled, amount: '8000', dueDay: '' }, debtEditFor(credit, filled), database);
    expect(saved).toBe('saved');
    expect(ask).toHaveBeenCalledWith('Confirmer la mise à jour ?');
    const stored = await database.credits.get(credit.id);
    expect(stored).toMatchObject({ amount: 8000, originalAmount: 8000, status: 'PENDING', date: credit.date });
    expect(stored).not.toHaveProperty('dueDate');
    expect((await database.contacts.get(1))?.balance).toBe(10000);
  });

  it('keeps the status and remainder that a settlement wrote after the form was opened', async () => {
    await storeContact(database, { balance: 5000 });
    const [credit] = await storeCredits(database, [{ amount: 5000 }]);
    const filled = debtFormFor(credit, true);
    // A banner settles the debt while its edit form is open.
    await settleDebts(
      { contactName: 'Rasoa', credits: [credit], amountText: '5000', nextDueDay: '', reason: '', withAccounting: false, place: 'overdue-alerts' },
      database,
    );
    expect(await saveCredit({ ...filled, comment: 'Facture #90' }, debtEditFor(credit, filled), database)).toBe('saved');
    expect(showMessage).toHaveBeenCalledWith(AMOUNT_KEPT_MESSAGE);
    const stored = await database.credits.get(credit.id);
    expect(stored).toMatchObject({ status: 'PAID', amount: 0, remainingAmount: 0, originalAmount: 5000, description: 'Facture #90' });
    expect(stored?.paymentHistory).toHaveLength(1);
  });

  it('keeps the due date that a part payment moved while the form was open, unless the due day is changed', async () => {
    await storeContact(database, { balance: 5000 });
    const yesterday = new Date(Date.now() - 86_400_000);
    const [credit] = await storeCredits(database, [{ amount: 5000, dueDate: yesterday }]);
    const filled = debtFormFor(credit, true);
    const opened = debtEditFor(credit, filled);
    // A banner takes a part payment and moves the due date to the next agreed day.
    await settleDebts(
      { contactName: 'Rasoa', credits: [credit], amountText: '1000', nextDueDay: '2099-05-01', reason: '', withAccounting: false, place: 'overdue-alerts' },
      database,
    );
    const moved = new Date('2099-05-01T00:00:00.000Z');
    expect(await saveCredit({ ...filled, comment: 'Facture #90' }, opened, database)).toBe('saved');
    expect(await database.credits.get(credit.id)).toMatchObject({ dueDate: moved, description: 'Facture #90' });

    // Another time on a day left as it was is a change; so is an emptied day.
    expect(await saveCredit({ ...filled, dueTime: '17:30' }, opened, database)).toBe('saved');
    const [year, month, day] = filled.dueDay.split('-').map(Number);
    expect((await database.credits.get(credit.id))?.dueDate).toEqual(new Date(year, month - 1, day, 17, 30));
    expect(await saveCredit({ ...filled, dueDay: '' }, opened, database)).toBe('saved');
    expect(await database.credits.get(credit.id)).not.toHaveProperty('dueDate');
  });

  it('does not offer the amount of a settled debt, and saves its other fields even when paid off', async () => {
    await storeContact(database);
    const [credit] = await storeCredits(database, [
      { amount: 0, originalAmount: 4000, remainingAmount: 0, status: 'PAID', paymentHistory: [{ amount: 4000, paymentDate: new Date() }] },
    ]);
    expect(amountEditable(credit)).toBe(false);
    const filled = debtFormFor(credit, true);
    expect(debtEditFor(credit, filled).amountEditable).toBe(false);
    expect(await saveCredit({ ...filled, comment: 'soldé' }, debtEditFor(credit, filled), database)).toBe('saved');
    expect(showMessage).not.toHaveBeenCalled();
    expect(await database.credits.get(credit.id)).toMatchObject({ amount: 0, originalAmount: 4000, status: 'PAID', description: 'soldé' });
  });

  it('writes nothing for a debt deleted meanwhile, and fills no contact for a lost one', async () => {
    const [credit] = await storeCredits(database, [{ contactId: 4 }]);
    expect(debtFormFor(credit, false).contactId).toBe('');
    await database.credits.delete(credit.id);
    expect(await saveCredit(form({ amount: '10' }), debtEditFor(credit, debtFormFor(credit, false)), database)).toBe('saved');
    expect(await database.credits.count()).toBe(0);
  });
});

describe('deleteCredit', () => {
  it('deletes after Yes only, leaving the balance', async () => {
    await storeContact(database, { balance: 3000 });
    const [credit] = await storeCredits(database, [{ amount: 3000 }]);
    ask.mockResolvedValueOnce(false);
    await deleteCredit(credit.id, database);
    expect(await database.credits.count()).toBe(1);
    await deleteCredit(credit.id, database);
    expect(ask).toHaveBeenLastCalledWith("Voulez-vous vraiment supprimer cette dette ? Cela n'affectera pas le solde du contact.");
    expect(await database.credits.count()).toBe(0);
    expect((await database.contacts.get(1))?.balance).toBe(3000);
  });
});
