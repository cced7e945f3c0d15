import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation } from '../bridge/messages';
import { db, ProductUnit, todayIsoDate, type Product } from '../store';
import { ProductEditModal } from './ProductEditModal';
import { storedProduct } from './testDatabase';

vi.mock('../bridge/messages', () => ({ showMessage: vi.fn(), askConfirmation: vi.fn() }));

afterEach(cleanup);
beforeEach(async () => {
  await Promise.all([db.products.clear(), db.stockMovements.clear()]);
  vi.mocked(askConfirmation).mockResolvedValue(true);
});

async function openModal(fields: Partial<Product> = {}, others: Partial<Product>[] = []) {
  for (const other of others) await storedProduct(db, other);
  const product = await storedProduct(db, { currentStock: 8, unit: ProductUnit.OTHER, otherUnit: 'Flacon', ...fields });
  const onClose = vi.fn();
  render(<ProductEditModal product={product} products={await db.products.toArray()} onClose={onClose} />);
  return { product, onClose, user: userEvent.setup() };
}

const total = () => screen.getByLabelText('Total');
const change = () => screen.getByLabelText('Qté ajoutée / retirée');
const save = () => screen.getByRole('button', { name: 'Enregistrer les modifications' });

describe('ProductEditModal', () => {
  it('starts from the product and follows each keystroke', async () => {
    const { user } = await openModal({ buyPrice: 1000, sellPrice: 1500 });
    expect(screen.getByText('Modification')).toBeInTheDocument();
    expect(screen.getByLabelText('Date nouvelle entrée')).toHaveValue(todayIsoDate());
    expect(screen.getByLabelText('Ancien stock')).toHaveTextContent('8');
    expect(change()).toHaveValue(0);
    expect(screen.getByLabelText('Nom du produit cosmétique')).toHaveValue('Crème visage');
    expect(screen.getByLabelText('Unité de mesure')).toHaveValue('CUSTOM_UNIT::Flacon');
    expect(screen.getByLabelText("Précisez l'unité")).toHaveValue('Flacon');
    expect(screen.getByText('Marge unitaire').nextSibling).toHaveTextContent('500 Ar');
    await user.clear(change());
    await user.type(change(), '-9');
    expect(total()).toHaveTextContent('-1');
    expect(total()).toHaveClass('text-red-600');
    await user.clear(screen.getByLabelText('P.U Vente (Ar)'));
    expect(screen.getByText('Marge unitaire').nextSibling).toHaveClass('text-red-600');
  });

  it('shows a refusal on the error line, asks nothing, and keeps the line after a correction', async () => {
    const { user, onClose } = await openModal({}, [{ name: 'Savon noir' }]);
    const name = screen.getByLabelText('Nom du produit cosmétique');
    await user.clear(name);
    await user.type(name, 'savon NOIR');
    await user.click(save());
    expect(await screen.findByRole('alert')).toHaveTextContent('Un autre produit cosmétique avec ce nom existe déjà.');
    await user.clear(name);
    await user.type(name, 'Savon blanc');
    expect(screen.getByRole('alert')).toBeInTheDocument();
    expect(askConfirmation).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it('saves the correction and closes', async () => {
    const { user, onClose, product } = await openModal();
    await user.clear(change());
    await user.type(change(), '-3');
    await user.click(save());
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(askConfirmation).toHaveBeenCalledWith(
      'Confirmer la modification du produit cosmétique "Crème visage" ?\n\nStock réel : 8 → 5 (-3)',
    );
    expect((await db.products.get(product.id))!.currentStock).toBe(5);
  });
});
