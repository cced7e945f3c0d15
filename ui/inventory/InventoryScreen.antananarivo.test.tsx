import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation, showMessage } from '../bridge/messages';
import { db, type ManualInventory, type Product } from '../store';
import { useTimeZone } from '../store/formatters.cases';
import { resetSharedDatabase } from '../store/testing';
import { InventoryScreen } from './InventoryScreen';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));
const ask = vi.mocked(askConfirmation);
const message = vi.mocked(showMessage);

useTimeZone('Indian/Antananarivo');

beforeEach(async () => {
  await resetSharedDatabase();
  ask.mockReset().mockResolvedValue(true);
  message.mockReset();
});
afterEach(() => vi.useRealTimers());

const product = (name: string | undefined, currentStock: number, unit: Product['unit'] = 'PIÈCE', otherUnit?: string) =>
  ({ name, currentStock, unit, otherUnit, buyPrice: 1, sellPrice: 2, entryDate: new Date(), lastUpdated: new Date() }) as Product;

const automaticRows = () =>
  [...(screen.queryByTestId('automatic-inventory-rows')?.querySelectorAll('tr') ?? [])].map((row) =>
    [...row.children].map((cell) => cell.textContent),
  );

describe('automatic inventory', () => {
  it('lists by name in code-unit order, stamps the rows when the list was built, and searches field by field', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2026, 11, 14, 9, 12));
    await db.products.bulkAdd([
      product('zeste', 12), product('Éclat', 2, 'autre', 'flacon'), product('crème', 0.25, 'SACHET'), product('Savon', 7), product(undefined, 9),
    ]);
    render(<InventoryScreen />);
    await waitFor(() => expect(automaticRows()).toHaveLength(4));
    expect(automaticRows()).toEqual([
      ['14/12/2026 09:12', 'Savon', '7', 'PIÈCE'],
      ['14/12/2026 09:12', 'crème', '0.25', 'SACHET'],
      ['14/12/2026 09:12', 'zeste', '12', 'PIÈCE'],
      ['14/12/2026 09:12', 'Éclat', '2', 'flacon'],
    ]);

    vi.setSystemTime(new Date(2026, 11, 14, 10, 5));
    const search = screen.getByPlaceholderText('Recherche par produit cosmétique ou nombre...');
    fireEvent.change(search, { target: { value: '2' } });
    await waitFor(() => expect(automaticRows().map((row) => row[1])).toEqual(['crème', 'zeste', 'Éclat']));
    expect(automaticRows()[0][0]).toBe('14/12/2026 10:05');
    fireEvent.change(search, { target: { value: 'crème 0' } });
    expect(await screen.findByText('Aucun produit cosmétique trouvé.')).toBeInTheDocument();
  });
});

describe('manual inventory form', () => {
  it('suggests the catalogue names in a product field, kept current with the catalogue', async () => {
    await db.products.bulkAdd([product('Savon', 7), product('crème', 1)]);
    render(<InventoryScreen />);
    await waitFor(() => expect(automaticRows()).toHaveLength(2));
    const field = screen.getByPlaceholderText('Produit cosmétique 1');
    const suggestions = () => [...document.querySelectorAll(`datalist[id="${field.getAttribute('list')}"] option`)].map((option) => option.getAttribute('value'));
    fireEvent.focus(field);
    await waitFor(() => expect(suggestions()).toEqual(['Savon', 'crème']));
    await db.products.add(product('Argan', 3));
    await waitFor(() => expect(suggestions()).toEqual(['Argan', 'Savon', 'crème']));
  });
});

const inventory = (date: Date, title: string, items: ManualInventory['items'], change: Partial<ManualInventory> = {}): ManualInventory => ({
  date, title, responsible: '', reason: '', notes: '', items, createdAt: new Date(), ...change,
});
const countLine = (productName: string, theoreticalQuantity: number, countedQuantity: number) => ({ productName, theoreticalQuantity, countedQuantity, observation: '' });
const cards = () => screen.queryAllByTestId('manual-inventory-card');

describe('manual inventories', () => {
  it('shows the history newest day first, the later of two equal days first, six lines a card, and searches it', async () => {
    const day = new Date(Date.UTC(2026, 11, 14));
    const eight = Array.from({ length: 8 }, (_, i) => countLine(`Produit ${i + 1}`, 10, 7));
    await db.manualInventories.bulkAdd([
      inventory(new Date(Date.UTC(2026, 10, 30)), 'Novembre', [countLine('Savon', 1, 1)], { reason: 'Fin de mois', responsible: 'Hery' }),
      inventory(day, 'Premier du jour', eight, { notes: 'vitrine' }),
      inventory(day, 'Second du jour', [countLine('Gel', 0.1, 0.3)]),
    ]);
    render(<InventoryScreen />);
    await waitFor(() => expect(cards()).toHaveLength(3));
    expect(cards().map((card) => within(card).getByRole('heading').textContent)).toEqual(['Second du jour', 'Premier du jour', 'Novembre']);
    expect(cards()[0]).toHaveTextContent('0.19999999999999998');
    const eightLines = within(cards()[1]);
    expect(eightLines.getByText('14/12/2026 03:00 — Responsable : - — 8 ligne(s)')).toBeInTheDocument();
    expect(eightLines.getAllByRole('row')).toHaveLength(1 + 6);
    expect(eightLines.getAllByText('-3')).toHaveLength(6);
    expect(within(cards()[2]).getByText('Motif : Fin de mois')).toBeInTheDocument();
    expect(within(cards()[0]).queryByText(/Motif/)).toBeNull();

    const search = screen.getByPlaceholderText('Recherche par date, produit cosmétique, nombre, responsable...');
    fireEvent.change(search, { target: { value: '12/2026' } });
    await waitFor(() => expect(cards()).toHaveLength(2));
    fireEvent.change(search, { target: { value: 'savon' } });
    await waitFor(() => expect(cards()).toHaveLength(1));
    fireEvent.change(search, { target: { value: 'vitrine' } });
    expect(await screen.findByText('Aucun inventaire manuel trouvé.')).toBeInTheDocument();
  });

  it('saves the form after a yes, resets it, and keeps it filled on No or without any line', async () => {
    const user = userEvent.setup();
    render(<InventoryScreen />);
    const save = screen.getByRole('button', { name: "Enregistrer l'inventaire manuel" });

    await user.click(save);
    expect(message).toHaveBeenCalledWith('Ajoutez au moins une ligne produit cosmétique dans l’inventaire manuel.');
    expect(ask).not.toHaveBeenCalled();

    await user.type(screen.getByLabelText('Responsable'), 'Rasoa');
    await user.click(screen.getByRole('button', { name: 'Ajouter une ligne' }));
    await user.type(screen.getByPlaceholderText('Produit cosmétique 2'), 'Gel');
    const counted = screen.getByLabelText('Stock compté 2');
    await user.clear(counted);
    await user.type(counted, '-1.5');
    ask.mockResolvedValueOnce(false);
    await user.click(save);
    expect(await db.manualInventories.count()).toBe(0);
    expect(screen.getByLabelText('Responsable')).toHaveValue('Rasoa');

    await user.click(save);
    await waitFor(() => expect(cards()).toHaveLength(1));
    const [saved] = await db.manualInventories.toArray();
    expect(saved).toMatchObject({ title: 'Inventaire manuel', responsible: 'Rasoa', items: [countLine('Gel', 0, -1.5)] });
    expect(message).toHaveBeenLastCalledWith('Inventaire manuel enregistré.');
    expect(screen.getByLabelText('Responsable')).toHaveValue('');
    expect(screen.getAllByTestId('count-line')).toHaveLength(1);
    expect(screen.getByLabelText('Stock compté 1')).toHaveValue(0);

    await user.click(within(cards()[0]).getByRole('button', { name: 'Supprimer' }));
    await waitFor(() => expect(cards()).toHaveLength(0));
  });
});
