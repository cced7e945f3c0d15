import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation } from '../bridge/messages';
import { db, TransactionType } from '../store';
import { resetSharedDatabase } from '../store/testing';
import { AccountingScreen } from './AccountingScreen';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));
const ask = vi.mocked(askConfirmation);

beforeEach(async () => {
  await resetSharedDatabase();
  ask.mockResolvedValue(true);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const EMPTY_ROW = 'Aucune transaction financière trouvée pour cette période.';
const bodyRows = () => within(screen.getAllByRole('rowgroup')[1]).getAllByRole('row');
const total = (id: 'income' | 'expense' | 'net') => screen.getByTestId(`total-${id}`);

describe('AccountingScreen', () => {
  it('checks the form before asking, then stores the entry and hides an emptied form', async () => {
    const user = userEvent.setup();
    render(<AccountingScreen />);
    expect(screen.getByText(EMPTY_ROW)).toBeInTheDocument();
    expect(total('net')).toHaveTextContent('0 Ar');

    await user.click(screen.getByRole('button', { name: 'Frais / Dépense' }));
    expect(screen.getByText('Nouvelle Transaction Financière')).toBeInTheDocument();
    const save = screen.getByRole('button', { name: 'Enregistrer' });
    await user.click(save);
    await user.type(screen.getByPlaceholderText('Ex: Transport, Loyer, Bonus'), 'Bonus');
    await user.click(save);
    expect(ask).not.toHaveBeenCalled();

    await user.selectOptions(screen.getByRole('combobox'), 'Apport / Recette Exceptionnelle');
    await user.type(screen.getByPlaceholderText('0'), '10.5');
    await user.type(screen.getByPlaceholderText("Détails de l'opération"), 'Apport gérant');
    await user.click(save);

    await waitFor(() => expect(screen.queryByText('Nouvelle Transaction Financière')).not.toBeInTheDocument());
    expect(ask).toHaveBeenCalledTimes(2);
    const cells = () => within(bodyRows()[0]).getAllByRole('cell').map((cell) => cell.textContent);
    await waitFor(() => expect(cells().slice(1)).toEqual(['Bonus', 'Apport gérant', '+11 Ar']));
    expect(await db.financialTransactions.toArray()).toMatchObject([{ amount: 10.5, shiftId: 0, type: 'RECETTE' }]);

    await user.click(screen.getByRole('button', { name: 'Frais / Dépense' }));
    expect(screen.getByRole('combobox')).toHaveValue(TransactionType.INCOME);
    expect(screen.getByPlaceholderText('0')).toHaveValue(null);
    expect(screen.getByPlaceholderText('Ex: Transport, Loyer, Bonus')).toHaveValue('');
    expect(screen.getByPlaceholderText("Détails de l'opération")).toHaveValue('');
  });

  it('shows signed amounts and totals that follow the search', async () => {
    const user = userEvent.setup();
    const now = new Date();
    await db.financialTransactions.bulkAdd([
      { date: now, type: 'RECETTE', amount: 15000, category: 'VENTE', description: 'Vente #1', shiftId: 1 },
      { date: now, type: 'DEPENSE', amount: -5000, category: 'Transport', description: 'Avoir', shiftId: 1 },
      { date: now, type: 'DEPENSE', amount: 10.5, category: 'Loyer', description: '', shiftId: 1 },
    ]);
    render(<AccountingScreen />);
    await waitFor(() => expect(bodyRows()).toHaveLength(3));
    expect(bodyRows().map((row) => row.lastElementChild?.textContent)).toEqual(['-11 Ar', '--5.000 Ar', '+15.000 Ar']);
    expect(total('income')).toHaveTextContent('15.000 Ar');
    expect(total('expense')).toHaveTextContent('-4.989 Ar'); // -4989.5, halves upward
    expect(total('net')).toHaveTextContent('19.990 Ar');
    expect(total('net')).toHaveClass('text-orange-500');

    await user.type(screen.getByPlaceholderText('Recherche : catégorie, date, montant...'), 'loyer');
    expect(bodyRows()).toHaveLength(1);
    expect(total('income')).toHaveTextContent('0 Ar');
    expect(total('net')).toHaveTextContent('-10 Ar'); // -10.5, halves upward
    expect(total('net')).toHaveClass('text-orange-800');
  });

  it('drops an entry of 23:59 from "Jour" once the list is worked out after midnight', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2024, 4, 10, 23, 59, 30));
    const user = userEvent.setup();
    await db.financialTransactions.add({
      date: new Date(2024, 4, 10, 23, 59), type: 'RECETTE', amount: 700, category: 'VENTE', description: '', shiftId: 1,
    });
    render(<AccountingScreen />);
    await waitFor(() => expect(total('income')).toHaveTextContent('700 Ar'));

    act(() => vi.setSystemTime(new Date(2024, 4, 11, 0, 0, 30)));
    await user.click(screen.getByRole('button', { name: 'Semaine' }));
    expect(total('income')).toHaveTextContent('700 Ar');
    await user.click(screen.getByRole('button', { name: 'Jour' }));
    expect(screen.getByText(EMPTY_ROW)).toBeInTheDocument();
    expect(total('income')).toHaveTextContent('0 Ar');
  });
});
