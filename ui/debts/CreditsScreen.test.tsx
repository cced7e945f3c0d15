import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation, showMessage } from '../bridge/messages';
import { ContactType, CreditType, db } from '../store';
import { resetSharedDatabase } from '../store/testing';
import { CreditsScreen } from './CreditsScreen';
import { DAY_MS, openShiftNow, storeContact, storeCredits } from './testFixtures';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));
const ask = vi.mocked(askConfirmation);

beforeEach(async () => {
  await resetSharedDatabase();
  ask.mockResolvedValue(true);
});

const ledgerRows = () => screen.queryAllByTestId('ledger-row');
const card = (name: string) => screen.getAllByTestId('summary-card').find((element) => within(element).queryByText(name))!;
const day = (n: number) => new Date(Date.UTC(2026, 2, 1 + n, 9));

describe('CreditsScreen', () => {
  it('enters a debt, keeps the last debt type for the next one, and lists it under its tab', async () => {
    const user = userEvent.setup();
    await storeContact(db, { name: 'Ivato', type: ContactType.SUPPLIER, balance: -3000 });
    render(<CreditsScreen />);
    expect(screen.getByText('Aucune dette enregistrée dans cette catégorie.')).toBeInTheDocument();
    expect(screen.getByText('Aucune dette enregistrée.')).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Nouvelle Dette' }));
    await user.click(screen.getByRole('button', { name: 'Enregistrer Dette' }));
    expect(ask).not.toHaveBeenCalled();
    const [contact, type] = screen.getAllByRole('combobox');
    await user.selectOptions(contact, 'Ivato (Fournisseur)');
    await user.selectOptions(type, 'Dette Fournisseur (Payable)');
    await user.type(screen.getByPlaceholderText('0'), '10000');
    await user.click(screen.getByRole('button', { name: 'Enregistrer Dette' }));

    await waitFor(() => expect(screen.queryByText('Enregistrer une dette')).not.toBeInTheDocument());
    expect(ledgerRows()).toHaveLength(1);
    expect((await db.contacts.get(1))?.balance).toBe(-13000);
    expect(within(ledgerRows()[0]).getByText('"-"')).toBeInTheDocument();
    expect(within(ledgerRows()[0]).getByText('10.000 Ar')).toHaveClass('text-emerald-600');

    await user.click(screen.getByRole('button', { name: 'Dettes Clients' }));
    expect(ledgerRows()).toHaveLength(0);
    await user.click(screen.getByRole('button', { name: 'Nos Dettes' }));
    expect(ledgerRows()).toHaveLength(1);

    await user.click(screen.getByRole('button', { name: 'Nouvelle Dette' }));
    expect(screen.getAllByRole('combobox')[1]).toHaveValue(CreditType.SUPPLIER_CREDIT);
    expect(screen.getAllByRole('combobox')[0]).toHaveValue('');
  });

  it('shows the amount of a settled debt read-only in its edit form, and saves its other fields', async () => {
    const user = userEvent.setup();
    await storeContact(db);
    await storeCredits(db, [
      { amount: 0, originalAmount: 4000, remainingAmount: 0, status: 'PAID', paymentHistory: [{ amount: 4000, paymentDate: day(1) }] },
    ]);
    render(<CreditsScreen />);
    await waitFor(() => expect(ledgerRows()).toHaveLength(1));
    await user.click(within(ledgerRows()[0]).getByRole('button', { name: 'Modifier' }));
    expect(screen.getByText('Modifier la dette')).toBeInTheDocument();
    expect(screen.getByPlaceholderText('0')).toHaveAttribute('readonly');
    expect(screen.getByText('Le reste à payer de cette dette évolue uniquement par les règlements.')).toBeInTheDocument();
    await user.type(screen.getByPlaceholderText('Ex: Facture #88'), 'Facture #7');
    await user.click(screen.getByRole('button', { name: 'Mettre à jour' }));
    await waitFor(() => expect(screen.queryByText('Modifier la dette')).not.toBeInTheDocument());
    expect(ask).toHaveBeenCalledWith('Confirmer la mise à jour ?');
    expect(showMessage).not.toHaveBeenCalled();
    expect(await db.credits.get(1)).toMatchObject({ status: 'PAID', amount: 0, description: 'Facture #7' });
  });

  it('opens the settlement panel on a card with the total and the debts it reaches, oldest first', async () => {
    const user = userEvent.setup();
    await storeContact(db, { balance: 7000 });
    await storeCredits(db, [
      { amount: 3000, originalAmount: 4000, date: day(0), description: 'A', remainingAmount: 3000, status: 'PARTIAL', paymentHistory: [{ amount: 1000, paymentDate: day(1) }] },
      { amount: 4000, date: day(1), description: '' },
    ]);
    await openShiftNow(db);
    render(<CreditsScreen />);
    await waitFor(() => expect(screen.queryAllByTestId('summary-card')).toHaveLength(1));
    expect(within(card('Rasoa')).getByTestId('summary-total-row')).toHaveTextContent('TOTAL CLIENT8.000 Ar1.000 Ar7.000 Ar');
    await user.click(within(card('Rasoa')).getByRole('button', { name: 'Régler / Paiement partiel' }));

    const panel = within(screen.getByRole('dialog', { name: 'Règlement — Rasoa' }));
    expect(panel.getByTestId('settlement-head').textContent).toBe('Total général dû :\u00a07.000 Ar\u00a0·\u00a02 dettes en cours');
    expect(panel.getAllByRole('listitem').map((item) => item.textContent)).toEqual([
      expect.stringMatching(/^1"A".*3\.000 Ar\(1\.000 Ar déjà payé\)$/),
      expect.stringMatching(/^2"Sans description".*4\.000 Ar$/),
    ]);
    const amount = panel.getByRole('spinbutton');
    expect(amount).toHaveValue(7000);
    expect(panel.getByRole('button', { name: '✓ Solder totalement' })).toBeEnabled();
    expect(panel.queryByText('Date prévue du prochain règlement')).not.toBeInTheDocument();

    await user.clear(amount);
    await user.type(amount, '-1');
    expect(panel.getByRole('button', { name: 'Enregistrer paiement partiel' })).toBeDisabled();
    await user.clear(amount);
    await user.type(amount, '7001');
    await user.click(panel.getByRole('button', { name: '✓ Solder totalement' }));
    await waitFor(() => expect(showMessage).toHaveBeenCalledWith('Montant invalide.'));
    expect(screen.getByRole('dialog')).toBeInTheDocument();

    await user.clear(amount);
    await user.type(amount, '3500');
    expect(panel.getByText('Reste à payer').nextSibling).toHaveTextContent('3.500 Ar');
    await user.click(panel.getByRole('button', { name: 'Enregistrer paiement partiel' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    await waitFor(() => expect(within(card('Rasoa')).getByTestId('summary-total')).toHaveTextContent('3.500 Ar'));
    expect((await db.credits.toArray()).map((credit) => [credit.status, credit.remainingAmount])).toEqual([
      ['PAID', 0],
      ['PARTIAL', 3500],
    ]);
  });

  it('settles the older debt type alone for a contact with both, with that total', async () => {
    const user = userEvent.setup();
    await storeContact(db, { balance: 0 });
    await storeCredits(db, [
      { type: CreditType.SUPPLIER_CREDIT, amount: 4000, date: day(0), description: 'Livraison' },
      { type: CreditType.CUSTOMER_CREDIT, amount: 5000, date: day(1), description: 'Vente' },
    ]);
    render(<CreditsScreen />);
    await waitFor(() => expect(screen.queryAllByTestId('summary-card')).toHaveLength(1));
    await user.click(within(card('Rasoa')).getByRole('button', { name: 'Régler / Paiement partiel' }));
    const panel = within(screen.getByRole('dialog'));
    // The head shows the card's total; the payment reaches the supplier debt alone, and says so.
    expect(within(card('Rasoa')).getByTestId('summary-total')).toHaveTextContent('9.000 Ar');
    expect(panel.getByTestId('settlement-head').textContent).toBe('Total général dû :\u00a09.000 Ar\u00a0·\u00a02 dettes en cours');
    expect(panel.getAllByRole('listitem')).toHaveLength(1);
    expect(panel.getByTestId('settlement-split')).toHaveTextContent(
      'Ce règlement porte sur les dettes fournisseur (4.000 Ar) ; les dettes client (5.000 Ar) se règlent à part.',
    );
    expect(panel.getByRole('spinbutton')).toHaveValue(4000);
    expect(panel.getByText('Règlement total des dettes fournisseur — les dettes client restent à régler')).toBeInTheDocument();
    expect(panel.queryByText(/toutes les dettes de ce client/)).not.toBeInTheDocument();
  });

  it('marks a due date that has passed on an unpaid debt, not on a paid one', async () => {
    await storeContact(db);
    const past = new Date(Date.now() - DAY_MS);
    await storeCredits(db, [
      { dueDate: past, date: day(0) },
      { dueDate: past, date: day(1), status: 'PAID', amount: 0, remainingAmount: 0 },
    ]);
    render(<CreditsScreen />);
    await waitFor(() => expect(ledgerRows()).toHaveLength(2));
    const [paid, pending] = ledgerRows();
    expect(within(paid).getByText('Réglé')).toBeInTheDocument();
    expect(paid.querySelector('[data-late]')).toBeNull();
    expect(pending.querySelector('[data-late]')).not.toBeNull();
  });
});
