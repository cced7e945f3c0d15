import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation, showMessage } from '../bridge/messages';
import { db, ProductUnit, todayIsoDate, type Product } from '../store';
import { ENTRY_MESSAGES } from './productEntry';
import { ProductEntryForm } from './ProductEntryForm';
import { productRecord } from './testDatabase';

vi.mock('../bridge/messages', () => ({ showMessage: vi.fn(), askConfirmation: vi.fn() }));

afterEach(cleanup);
beforeEach(async () => {
  await Promise.all([db.products.clear(), db.stockMovements.clear()]);
  vi.mocked(askConfirmation).mockResolvedValue(true);
});

function renderForm(products?: Product[] | 'loading') {
  const onClose = vi.fn();
  const view = render(<ProductEntryForm products={products === 'loading' ? undefined : (products ?? [])} onClose={onClose} />);
  return { onClose, ...view };
}

async function fill(fields: { name?: string; quantity?: string; buy?: string; sell?: string }) {
  const user = userEvent.setup();
  if (fields.name !== undefined) await user.type(screen.getByLabelText('Dénomination du produit cosmétique'), fields.name);
  if (fields.quantity !== undefined) await user.type(screen.getByLabelText('Quantité initiale (> 0)'), fields.quantity);
  if (fields.buy !== undefined) await user.type(screen.getByLabelText('P.U Achat (Ar)'), fields.buy);
  if (fields.sell !== undefined) await user.type(screen.getByLabelText('P.U Vente (Ar)'), fields.sell);
  return user;
}

const submitButton = () => screen.getByRole('button', { name: 'Valider / Ajouter au stock' });

describe('ProductEntryForm', () => {
  it('shows its fields with their defaults, focus on the name, and both live margins', async () => {
    renderForm([productRecord({ buyPrice: 1000, sellPrice: 1500, currentStock: 10 })]);
    expect(screen.getByText('Nouveau produit cosmétique / Approvisionnement existant')).toBeInTheDocument();
    expect(screen.getByLabelText("Date d'Entrée")).toHaveValue(todayIsoDate());
    const name = screen.getByLabelText('Dénomination du produit cosmétique');
    expect(name).toHaveFocus();
    expect(name).toHaveAttribute('placeholder', 'Ex: Crème visage, parfum, savon, lotion');
    expect(screen.getByLabelText('Quantité initiale (> 0)')).toHaveAttribute('min', '0.000001');
    expect(screen.getByLabelText('Unité de Mesure')).toHaveValue(ProductUnit.UNIT);
    expect(screen.queryByLabelText("Précisez l'unité")).not.toBeInTheDocument();
    expect(screen.getByText('5.000 Ar')).toBeInTheDocument();
    await fill({ quantity: '4', buy: '1000', sell: '1500.5' });
    expect(screen.getByText('Marge totale du produit cosmétique').nextSibling).toHaveTextContent('2.002 Ar');
    expect(screen.getByText('Marge totale de tous les produits cosmétiques').nextSibling).toHaveTextContent('7.002 Ar');
  });

  it('asks for the label under "autre" and offers the typed label as the selected entry', async () => {
    renderForm([productRecord({ unit: ProductUnit.OTHER, otherUnit: 'Tube' })]);
    const user = userEvent.setup();
    const chooser = screen.getByLabelText('Unité de Mesure');
    expect([...chooser.querySelectorAll('option')].map((o) => o.textContent)).toEqual(['PIÈCE', 'SACHET', 'AUTRE', 'Tube']);
    await user.selectOptions(chooser, 'autre');
    const label = screen.getByLabelText("Précisez l'unité");
    expect(label).toBeRequired();
    expect(label).toHaveAttribute('placeholder', 'Ex: Flacon, tube, pot, boîte');
    await user.type(label, 'Flacon');
    expect(chooser).toHaveValue('CUSTOM_UNIT::Flacon');
    await user.selectOptions(chooser, 'CUSTOM_UNIT::Tube');
    expect(label).toHaveValue('Tube');
    await user.selectOptions(chooser, 'SACHET');
    expect(screen.queryByLabelText("Précisez l'unité")).not.toBeInTheDocument();
  });

  it('does not submit while a required field is empty', async () => {
    renderForm();
    const user = await fill({ name: 'Savon', quantity: '2' });
    await user.click(submitButton());
    expect(askConfirmation).not.toHaveBeenCalled();
  });

  it('refuses a name of spaces after the confirmation and keeps the values', async () => {
    const { onClose } = renderForm();
    const user = await fill({ name: '   ', quantity: '2', buy: '10', sell: '20' });
    await user.click(submitButton());
    await waitFor(() => expect(showMessage).toHaveBeenCalledWith(ENTRY_MESSAGES.nameMissing));
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByLabelText('Quantité initiale (> 0)')).toHaveValue(2);
  });

  it('cannot submit before the product list has answered', () => {
    renderForm('loading');
    expect(submitButton()).toBeDisabled();
  });

  it('records one entry however often the button is pressed while saving', async () => {
    let answer: (yes: boolean) => void = () => {};
    vi.mocked(askConfirmation).mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    const { onClose } = renderForm();
    const user = await fill({ name: 'Savon', quantity: '2', buy: '10', sell: '20' });
    await user.click(submitButton());
    await user.click(submitButton());
    expect(submitButton()).toBeDisabled();
    answer(true);
    await waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
    expect(askConfirmation).toHaveBeenCalledTimes(1);
    expect(await db.products.count()).toBe(1);
    expect(await db.stockMovements.count()).toBe(1);
  });

  it('a declined confirmation writes nothing and leaves the form open', async () => {
    vi.mocked(askConfirmation).mockResolvedValue(false);
    const { onClose } = renderForm();
    const user = await fill({ name: 'Savon', quantity: '2', buy: '10', sell: '20' });
    await user.click(submitButton());
    await waitFor(() => expect(askConfirmation).toHaveBeenCalled());
    expect(onClose).not.toHaveBeenCalled();
    expect(await db.products.count()).toBe(0);
  });

  it('"Annuler" closes without writing', async () => {
    const { onClose } = renderForm();
    await userEvent.setup().click(screen.getByRole('button', { name: 'Annuler' }));
    expect(onClose).toHaveBeenCalled();
    expect(askConfirmation).not.toHaveBeenCalled();
  });
});
