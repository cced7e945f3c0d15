import { beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation, showMessage } from '../bridge/messages';
import { ContactType, db, writeTransaction } from '../store';
import { resetSharedDatabase } from '../store/testing';
import { adjustContactBalance } from './balance';
import { deleteContact, saveContact, type ContactForm } from './contactActions';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));
const ask = vi.mocked(askConfirmation);
const message = vi.mocked(showMessage);

const form: ContactForm = { name: '  ', type: ContactType.SUPPLIER, phone: '', address: 'Anosibe' };

beforeEach(async () => {
  await resetSharedDatabase();
  ask.mockResolvedValue(true);
});

describe('saveContact', () => {
  it('adds a new contact as typed with a zero balance', async () => {
    expect(await saveContact(form, null)).toBe('saved');
    expect(ask).toHaveBeenCalledWith('Souhaitez-vous enregistrer ce nouveau contact ?');
    expect(await db.contacts.toArray()).toEqual([{ id: 1, ...form, balance: 0 }]);
  });

  it('writes nothing on No', async () => {
    ask.mockResolvedValue(false);
    expect(await saveContact(form, null)).toBe('declined');
    expect(await db.contacts.count()).toBe(0);
  });

  it('keeps a balance that changed while the edit was open', async () => {
    const id = await db.contacts.add({ name: 'Rasoa', type: ContactType.CUSTOMER, phone: '', address: '', balance: 12000 });
    // The form was filled from the card, then a settlement landed before the user saved.
    await writeTransaction(['contacts'], () => adjustContactBalance(db, id, -5000));
    expect(await saveContact({ name: 'Rasoa B.', type: ContactType.CUSTOMER, phone: '034', address: '' }, id)).toBe('saved');
    expect(ask).toHaveBeenCalledWith('Confirmer la modification de ce contact ?');
    expect(await db.contacts.get(id)).toMatchObject({ name: 'Rasoa B.', phone: '034', balance: 7000 });
  });

  it('gives a zero balance to an edited contact that had none', async () => {
    const id = await db.contacts.add({ name: 'Ancien', type: ContactType.CUSTOMER } as never);
    await saveContact({ name: 'Ancien', type: ContactType.CUSTOMER, phone: '', address: '' }, id);
    expect((await db.contacts.get(id))?.balance).toBe(0);
  });

  it('reports a failed write in French and on the console', async () => {
    vi.spyOn(db.contacts, 'add').mockRejectedValue(new Error('QuotaExceededError'));
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await saveContact(form, null)).toBe('failed');
    expect(message).toHaveBeenCalledWith("Impossible d'enregistrer le contact : QuotaExceededError");
    expect(consoleError).toHaveBeenCalledTimes(1);
  });
});

describe('deleteContact', () => {
  it('deletes the contact alone after Yes and logs it', async () => {
    const id = await db.contacts.add({ name: 'Rasoa', type: ContactType.CUSTOMER, balance: 0 });
    await db.credits.add({
      contactId: id, type: 'CREDIT_CLIENT', amount: 1, originalAmount: 1, date: new Date(), status: 'PENDING', description: '',
    });
    const log = vi.spyOn(console, 'log').mockImplementation(() => {});
    await deleteContact(id);
    expect(ask.mock.calls[0][0]).toMatch(/^Êtes-vous sûr de vouloir supprimer définitivement ce contact \?/);
    expect(await db.contacts.count()).toBe(0);
    expect(await db.credits.count()).toBe(1);
    expect(log).toHaveBeenCalledWith(`Contact ${id} deleted successfully`);
  });

  it('keeps the contact on No', async () => {
    ask.mockResolvedValue(false);
    const id = await db.contacts.add({ name: 'Rasoa', type: ContactType.CUSTOMER, balance: 0 });
    await deleteContact(id);
    expect(await db.contacts.count()).toBe(1);
  });

  it.each([
    [new Error('disque plein'), 'Erreur de base de données : disque plein'],
    ['refus', 'Erreur de base de données : refus'],
  ])('shows a failure (%s)', async (failure, text) => {
    vi.spyOn(db.contacts, 'delete').mockRejectedValue(failure);
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    await deleteContact(1);
    expect(message).toHaveBeenCalledWith(text);
    expect(consoleError).toHaveBeenCalledWith('Critical: Failed to delete contact:', failure);
  });
});
