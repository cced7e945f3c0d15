import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation, showMessage } from '../bridge/messages';
import { ContactType, db, writeTransaction } from '../store';
import { resetSharedDatabase } from '../store/testing';
import { adjustContactBalance } from './balance';
import { ContactsScreen } from './ContactsScreen';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));
const ask = vi.mocked(askConfirmation);

beforeEach(async () => {
  await resetSharedDatabase();
  ask.mockResolvedValue(true);
});
afterEach(cleanup);

const cards = () => screen.queryAllByTestId('contact-card');
const nameField = () => screen.getByPlaceholderText('Ex: Parfumerie Lumière SARL');

describe('ContactsScreen', () => {
  it('refuses an empty name before asking, then adds the contact and hides the form', async () => {
    const user = userEvent.setup();
    render(<ContactsScreen />);
    expect(screen.getByText('Aucun contact correspondant.')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Nouveau Contact' }));
    expect(screen.getByText('Ajouter un nouveau contact')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Enregistrer le Contact' }));
    expect(ask).not.toHaveBeenCalled();

    await user.type(nameField(), 'Cosmétiques Ivato');
    await user.selectOptions(screen.getByRole('combobox'), 'Fournisseur');
    await user.type(screen.getByPlaceholderText('Ex: Anosibe'), 'Ivato');
    await user.click(screen.getByRole('button', { name: 'Enregistrer le Contact' }));

    await waitFor(() => expect(cards()).toHaveLength(1));
    const card = within(cards()[0]);
    expect(card.getByText('Fournisseur')).toBeInTheDocument();
    expect(card.getByText('Non renseigné')).toBeInTheDocument();
    expect(card.getByText('Ivato')).toBeInTheDocument();
    expect(card.getByTestId('contact-balance')).toHaveTextContent('0 Ar');
    expect(screen.queryByText('Ajouter un nouveau contact')).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Nouveau Contact' })).toBeInTheDocument();
    expect(await db.contacts.toArray()).toEqual([
      { id: 1, name: 'Cosmétiques Ivato', type: ContactType.SUPPLIER, phone: '', address: 'Ivato', balance: 0 },
    ]);
  });

  it('keeps the form as typed when the answer is No or the write fails', async () => {
    const user = userEvent.setup();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<ContactsScreen />);
    await user.click(screen.getByRole('button', { name: 'Nouveau Contact' }));
    await user.type(nameField(), 'Rasoa');
    ask.mockResolvedValueOnce(false);
    await user.click(screen.getByRole('button', { name: 'Enregistrer le Contact' }));
    vi.spyOn(db.contacts, 'add').mockRejectedValueOnce(new Error('refus du stockage'));
    await user.click(screen.getByRole('button', { name: 'Enregistrer le Contact' }));
    await waitFor(() => expect(showMessage).toHaveBeenCalledWith("Impossible d'enregistrer le contact : refus du stockage"));
    expect(nameField()).toHaveValue('Rasoa');
    expect(await db.contacts.count()).toBe(0);
  });

  it('turns a client into a supplier with its balance, kept through a settlement made meanwhile', async () => {
    const user = userEvent.setup();
    const id = await db.contacts.add({ name: 'Rasoa', type: ContactType.CUSTOMER, phone: '034', address: '', balance: 20000 });
    render(<ContactsScreen />);
    await waitFor(() => expect(cards()).toHaveLength(1));
    expect(within(cards()[0]).getByTestId('contact-balance')).toHaveTextContent('20.000 Ar Dû');
    await user.click(screen.getByRole('button', { name: 'Modifier' }));
    expect(screen.getByText('Modifier le contact')).toBeInTheDocument();
    expect(nameField()).toHaveValue('Rasoa');
    await user.selectOptions(screen.getByRole('combobox'), 'Fournisseur');
    await act(() => writeTransaction(['contacts'], () => adjustContactBalance(db, id, -5000)));
    await user.click(screen.getByRole('button', { name: 'Mettre à jour' }));

    await waitFor(() => expect(within(cards()[0]).getByText('Fournisseur')).toBeInTheDocument());
    const balance = within(cards()[0]).getByTestId('contact-balance');
    expect(balance).toHaveTextContent('15.000 Ar Facture');
    expect(balance).toHaveClass('text-emerald-600');
    expect((await db.contacts.get(id))?.balance).toBe(15000);
  });

  it('searches names without trimming and filters by type', async () => {
    const user = userEvent.setup();
    await db.contacts.bulkAdd([
      { name: 'Jean Rabe', type: ContactType.CUSTOMER, balance: 0 },
      { name: 'Rabe Import', type: ContactType.SUPPLIER, balance: -100 },
    ]);
    render(<ContactsScreen />);
    await waitFor(() => expect(cards()).toHaveLength(2));
    const search = screen.getByPlaceholderText('Rechercher par nom...');
    await user.type(search, ' rabe');
    expect(cards().map((card) => within(card).getByRole('heading').textContent)).toEqual(['Jean Rabe']);
    await user.clear(search);
    await user.click(screen.getByRole('button', { name: 'Fournisseurs' }));
    expect(cards().map((card) => within(card).getByRole('heading').textContent)).toEqual(['Rabe Import']);
    await user.type(search, 'jean');
    expect(screen.getByText('Aucun contact correspondant.')).toBeInTheDocument();
  });

  it('deletes a contact from its card after Yes', async () => {
    const user = userEvent.setup();
    vi.spyOn(console, 'log').mockImplementation(() => {});
    await db.contacts.add({ name: 'Rasoa', type: ContactType.CUSTOMER, balance: 0 });
    render(<ContactsScreen />);
    await waitFor(() => expect(cards()).toHaveLength(1));
    await user.click(screen.getByTitle('Supprimer ce contact'));
    await waitFor(() => expect(cards()).toHaveLength(0));
  });
});
