import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation } from '../bridge/messages';
import { db, ProductUnit, type StockMovement } from '../store';
import { ProductsScreen } from './ProductsScreen';
import { storedProduct } from './testDatabase';

vi.mock('../bridge/messages', () => ({ showMessage: vi.fn(), askConfirmation: vi.fn() }));

afterEach(cleanup);
beforeEach(async () => {
  await Promise.all([db.products.clear(), db.stockMovements.clear()]);
  vi.mocked(askConfirmation).mockResolvedValue(true);
});

const day = (iso: string) => new Date(`${iso}T00:00:00.000Z`);

function entryMovement(productId: number, fields: Partial<StockMovement> = {}): StockMovement {
  return {
    productId, type: 'IN', date: day('2026-05-23'), quantityAdded: 4, previousStock: 0, newStock: 4,
    costPriceAtTime: 1000, sellPriceAtTime: 1500, comment: 'Livraison', ...fields,
  };
}

const catalogueRows = () => within(screen.getByTestId('catalogue-rows')).queryAllByRole('row');
const historyRows = () => within(screen.getByTestId('history-rows')).getAllByRole('row');

async function renderScreen(rows: number) {
  render(<ProductsScreen />);
  await waitFor(() => expect(catalogueRows()).toHaveLength(rows));
  return userEvent.setup();
}

describe('ProductsScreen', () => {
  it('shows badges red at 5 or less, the counter, and totals that ignore the search', async () => {
    await storedProduct(db, { name: 'A', currentStock: 5 });
    await storedProduct(db, { name: 'B', currentStock: 5.5 });
    await storedProduct(db, { name: 'C', currentStock: 0 });
    await storedProduct(db, { name: 'D', currentStock: 3, unit: ProductUnit.SACHET });
    const user = await renderScreen(4);
    const badges = catalogueRows().map((row) => within(row).getByText(/UNITÉS$/));
    expect(badges.map((b) => [b.textContent, b.hasAttribute('data-low-stock')])).toEqual([
      ['5 UNITÉS', true], ['5.5 UNITÉS', false], ['0 UNITÉS', true], ['3 UNITÉS', true],
    ]);
    expect(within(catalogueRows()[3]).getByText('SACHET')).toBeInTheDocument();
    expect(screen.getByTestId('catalogue-count')).toHaveTextContent('4 RÉFÉRENCES');
    const totals = screen.getByText('Totaux généraux').closest('[role="row"]')!;
    const before = totals.textContent;
    expect(before).toContain('13.500 Ar'); // 13.5 × 1000
    await user.type(screen.getByPlaceholderText(/^Recherche : date/), 'rupture');
    await waitFor(() => expect(catalogueRows()).toHaveLength(1));
    expect(screen.getByTestId('catalogue-count')).toHaveTextContent('1 RÉFÉRENCES');
    expect(totals.textContent).toBe(before);
  });

  it('lists the "IN" entries newest first, with the current unit and the fallbacks', async () => {
    const cream = await storedProduct(db, { name: 'Crème', unit: ProductUnit.OTHER, otherUnit: 'Pot', sellPrice: 2222 });
    await db.stockMovements.bulkAdd([
      entryMovement(cream.id, { comment: 'première' }),
      entryMovement(cream.id, { comment: '', sellPriceAtTime: undefined }),
      entryMovement(cream.id, { type: 'OUT', comment: 'Vente #1' }),
      entryMovement(999, { comment: 'produit supprimé' }),
    ]);
    await renderScreen(1);
    await waitFor(() => expect(screen.getByTestId('history-count')).toHaveTextContent('2 ENTRÉES'));
    const [newest, oldest] = historyRows();
    expect(within(newest).getByText('Entrée stock')).toBeInTheDocument();
    expect(within(newest).getByText('2.222 Ar')).toBeInTheDocument();
    expect(within(newest).getByText('+4 Pot')).toBeInTheDocument();
    expect(within(newest).getByText('4.000 Ar')).toBeInTheDocument();
    expect(within(oldest).getByText('première')).toBeInTheDocument();
  });

  it('counts every entry but shows 120 rows, and says when none is found', async () => {
    const product = await storedProduct(db);
    await db.stockMovements.bulkAdd(Array.from({ length: 150 }, () => entryMovement(product.id)));
    const user = await renderScreen(1);
    await waitFor(() => expect(screen.getByTestId('history-count')).toHaveTextContent('150 ENTRÉES'));
    // The table holds 120 rows, of which it draws those in its scrolling box.
    expect(screen.getByTestId('history-rows')).toHaveAttribute('data-row-count', '120');
    expect(historyRows().length).toBeLessThan(120);
    await user.type(screen.getByPlaceholderText(/^Recherche historique/), 'introuvable');
    await waitFor(() => expect(screen.getByTestId('history-count')).toHaveTextContent('0 ENTRÉES'));
    expect(historyRows()).toHaveLength(1);
    expect(screen.getByText('Aucune entrée trouvée').closest('td')).toHaveAttribute('colspan', '7');
  });

  it('toggles the entry form, opens the edit modal and deletes a product with its movements', async () => {
    const product = await storedProduct(db, { name: 'Lotion' });
    await db.stockMovements.add(entryMovement(product.id));
    const user = await renderScreen(1);
    await user.click(screen.getByRole('button', { name: 'Nouveau Cosmétique' }));
    expect(screen.getByLabelText('Dénomination du produit cosmétique')).toBeInTheDocument();
    await user.click(within(screen.getByRole('banner')).getByRole('button', { name: 'Annuler' }));
    expect(screen.queryByLabelText('Dénomination du produit cosmétique')).not.toBeInTheDocument();

    await user.click(screen.getByTitle('Modifier le produit cosmétique et le stock'));
    expect(screen.getByRole('dialog')).toHaveTextContent('Lotion');
    await user.click(screen.getByLabelText('Fermer'));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();

    await user.click(screen.getByTitle('Supprimer'));
    await waitFor(() => expect(catalogueRows()).toHaveLength(0));
    expect(await db.stockMovements.count()).toBe(0);
    expect(screen.getByText('Aucune entrée trouvée')).toBeInTheDocument();
  });
});
