import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation, showMessage } from '../bridge/messages';
import { printPurchaseOrder, type PurchaseOrder } from '../documents';
import { ContactType, db, ProductUnit, type Product } from '../store';
import { resetSharedDatabase } from '../store/testing';
import { PurchaseOrderBuilder } from './PurchaseOrderBuilder';
import { productRecord } from './testDatabase';

vi.mock('../bridge/messages', () => ({ showMessage: vi.fn(), askConfirmation: vi.fn() }));
vi.mock('../documents', () => ({ printPurchaseOrder: vi.fn() }));

const PRODUCTS: Product[] = [
  { ...productRecord({ name: 'Crème de jour', buyPrice: 2500, currentStock: 4 }), id: 1 },
  { ...productRecord({ name: 'Savon', buyPrice: 800, currentStock: 2.5, unit: ProductUnit.OTHER, otherUnit: 'Pain' }), id: 2 },
];

beforeEach(async () => {
  await resetSharedDatabase();
  vi.mocked(printPurchaseOrder).mockResolvedValue(undefined);
});

const rows = () => within(screen.getAllByRole('rowgroup')[1]).getAllByRole('row');
const total = () => screen.getByTestId('purchase-order-total').textContent;
const printed = (): PurchaseOrder => vi.mocked(printPurchaseOrder).mock.calls.at(-1)![0];
const generateButton = () => screen.getByRole('button', { name: /Générer PDF A4|Génération/ });

// A product chooser's list opens under it; the empty name stands for its first entry.
async function chooseProduct(user: ReturnType<typeof userEvent.setup>, chooser: HTMLElement, name: string) {
  await user.click(chooser);
  await user.click(within(screen.getByRole('listbox')).getByRole('option', { name: name || 'Sélectionner un produit cosmétique...' }));
}

async function renderBuilder(products: Product[] | undefined = PRODUCTS) {
  const user = userEvent.setup();
  const view = render(<PurchaseOrderBuilder products={products} />);
  return { user, view };
}

describe('PurchaseOrderBuilder lines', () => {
  it('prices a chosen product, shows its stock, adds and removes lines but keeps the last one', async () => {
    const { user } = await renderBuilder();
    expect(screen.getByText('Aucun fournisseur enregistré : choisissez AUTRE pour saisir les informations.')).toBeInTheDocument();
    expect(rows()).toHaveLength(1);
    const [first] = rows();
    expect(within(first).getByText('—')).toBeInTheDocument();
    expect(within(first).getByLabelText('Quantité à commander')).toHaveValue(1);

    await user.type(within(first).getByLabelText('P.U achat'), '100');
    expect(total()).toBe('100 Ar');
    await chooseProduct(user, within(first).getByLabelText('Produit cosmétique'), 'Savon');
    expect(within(first).getByText('2.5 Pain')).toBeInTheDocument();
    expect(within(first).getByLabelText('P.U achat')).toHaveValue(800);
    await user.clear(within(first).getByLabelText('Quantité à commander'));
    await user.type(within(first).getByLabelText('Quantité à commander'), '2.5');
    expect(total()).toBe('2.000 Ar');

    await user.click(screen.getByRole('button', { name: 'Ajouter une ligne' }));
    const second = rows()[1];
    await chooseProduct(user, within(second).getByLabelText('Produit cosmétique'), 'Crème de jour');
    expect(total()).toBe('4.500 Ar');
    await chooseProduct(user, within(second).getByLabelText('Produit cosmétique'), '');
    expect(within(second).getByLabelText('P.U achat')).toHaveValue(null);
    await user.click(within(rows()[0]).getByRole('button', { name: 'Retirer' }));
    expect(rows()).toHaveLength(1);
    await user.click(within(rows()[0]).getByRole('button', { name: 'Retirer' }));
    expect(rows()).toHaveLength(1);
    expect(total()).toBe('0 Ar');
  });
  it('lists every product, in list order, when a line\'s chooser opens, from the keyboard too, and keeps the choice shown', async () => {
    const { user } = await renderBuilder();
    const chooser = () => within(rows()[0]).getByRole('combobox', { name: 'Produit cosmétique' });
    const entries = () => within(screen.getByRole('listbox')).getAllByRole('option').map((option) => option.textContent);
    expect(chooser()).toHaveTextContent('Sélectionner un produit cosmétique...');
    expect(screen.queryByRole('listbox')).toBeNull();
    for (let step = 0; step < 6 && document.activeElement !== chooser(); step += 1) await user.tab();
    expect(chooser()).toHaveFocus();
    await user.keyboard('{ArrowDown}');
    expect(entries()).toEqual(['Sélectionner un produit cosmétique...', 'Crème de jour', 'Savon']);
    await user.keyboard('{ArrowDown}{ArrowDown}{Enter}');
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(chooser()).toHaveTextContent('Savon');
    expect(chooser()).toHaveFocus();
    expect(within(rows()[0]).getByText('2.5 Pain')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Ajouter une ligne' }));
    expect(within(rows()[1]).getByRole('combobox', { name: 'Produit cosmétique' })).toHaveTextContent('Sélectionner un produit cosmétique...');
    // Opened again: the chosen entry is marked; Escape leaves the choice as it was.
    await user.click(chooser());
    expect(within(screen.getByRole('listbox')).getByRole('option', { selected: true })).toHaveTextContent('Savon');
    await user.keyboard('{ArrowUp}{Escape}');
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(chooser()).toHaveTextContent('Savon');
  });
  it('draws only the entries in view of a list of thousands, and reaches the last one and a typed name', async () => {
    const many = Array.from({ length: 3_000 }, (_, index) => ({ ...productRecord({ name: `Produit ${String(index + 1).padStart(4, '0')}`, buyPrice: index + 1 }), id: index + 1 }));
    const { user } = await renderBuilder(many);
    const chooser = () => within(rows()[0]).getByRole('combobox', { name: 'Produit cosmétique' });
    await user.click(chooser());
    expect(within(screen.getByRole('listbox')).getAllByRole('option').length).toBeLessThan(100);
    await user.keyboard('{End}{Enter}');
    expect(chooser()).toHaveTextContent('Produit 3000');
    expect(within(rows()[0]).getByLabelText('P.U achat')).toHaveValue(3000);
    await user.click(chooser());
    await user.keyboard('produit 1234{Enter}');
    expect(chooser()).toHaveTextContent('Produit 1234');
  });
});

describe('PurchaseOrderBuilder generation', () => {
  it.each<[string, string]>([
    ['', 'Veuillez sélectionner au moins un produit cosmétique avec une quantité supérieure à 0.'],
    ['Crème de jour', 'Veuillez sélectionner un fournisseur ou choisir AUTRE.'],
  ])('refuses without writing when the product is %j', async (product, message) => {
    const { user } = await renderBuilder();
    if (product) await chooseProduct(user, screen.getByLabelText('Produit cosmétique'), product);
    await user.click(generateButton());
    expect(showMessage).toHaveBeenCalledExactlyOnceWith(message);
    expect(printPurchaseOrder).not.toHaveBeenCalled();
  });

  it('fills a registered supplier read-only, and prints its order without adding a contact', async () => {
    await db.contacts.bulkAdd([
      { name: 'Client', type: ContactType.CUSTOMER, balance: 0 },
      { name: 'Madacosmé', type: ContactType.SUPPLIER, phone: '020 22', balance: 0 },
    ]);
    const { user } = await renderBuilder();
    const choice = screen.getByLabelText('Fournisseur');
    await waitFor(() => expect(within(choice).getAllByRole('option').map((o) => o.textContent)).toStrictEqual([
      'Sélectionner un fournisseur...',
      'Madacosmé',
      'AUTRE — nouveau fournisseur',
    ]));
    await user.selectOptions(choice, 'Madacosmé');
    expect(screen.getByLabelText('Nom fournisseur')).toHaveValue('Madacosmé');
    expect(screen.getByLabelText('Téléphone')).toHaveAttribute('readonly');
    expect(screen.getByLabelText('Adresse')).toHaveValue('');
    await chooseProduct(user, screen.getByLabelText('Produit cosmétique'), 'Crème de jour');
    await user.click(generateButton());
    await waitFor(() => expect(printPurchaseOrder).toHaveBeenCalledOnce());
    expect(printed()).toMatchObject({ supplierName: 'Madacosmé', supplierPhone: '020 22', items: [{ productName: 'Crème de jour', quantity: 1, unitPrice: 2500 }] });
    expect(await db.contacts.count()).toBe(2);
  });

  it('adds a new supplier once, shows "Génération..." while it runs, and keeps the panel for another run', async () => {
    let finish: () => void = () => {};
    vi.mocked(printPurchaseOrder).mockImplementationOnce(() => new Promise<void>((resolve) => (finish = resolve)));
    const { user } = await renderBuilder();
    await user.selectOptions(screen.getByLabelText('Fournisseur'), 'OTHER');
    await user.click(generateButton());
    expect(showMessage).toHaveBeenLastCalledWith('Veuillez sélectionner au moins un produit cosmétique avec une quantité supérieure à 0.');
    await chooseProduct(user, screen.getByLabelText('Produit cosmétique'), 'Crème de jour');
    await user.click(generateButton());
    expect(showMessage).toHaveBeenLastCalledWith('Veuillez saisir le nom du nouveau fournisseur.');
    await user.type(screen.getByLabelText('Nom fournisseur'), '  Beauté Import ');
    await user.type(screen.getByLabelText('Téléphone'), '034 00');
    await user.click(generateButton());

    await waitFor(() => expect(generateButton()).toHaveTextContent('Génération...'));
    expect(generateButton()).toBeDisabled();
    await user.click(generateButton());
    finish();
    await waitFor(() => expect(generateButton()).toHaveTextContent('Générer PDF A4'));
    expect(printPurchaseOrder).toHaveBeenCalledOnce();
    expect(await db.contacts.toArray()).toStrictEqual([
      { id: 1, name: 'Beauté Import', type: 'FOURNISSEUR', phone: '034 00', address: '', balance: 0 },
    ]);
    await waitFor(() => expect(screen.getByLabelText('Fournisseur')).toHaveDisplayValue('Beauté Import'));
    expect(screen.getByLabelText('Nom fournisseur')).toHaveValue('  Beauté Import ');
    expect(screen.getByLabelText('Nom fournisseur')).toHaveAttribute('readonly');

    await user.click(generateButton());
    await waitFor(() => expect(printPurchaseOrder).toHaveBeenCalledTimes(2));
    expect(printed().supplierName).toBe('Beauté Import');
    expect(await db.contacts.count()).toBe(1);
    expect(printed().orderNumber).toMatch(/^BC-\d{14}$/);
    expect(askConfirmation).not.toHaveBeenCalled();
  });

  it('carries the typed details of a known name, leaving the stored supplier as it was', async () => {
    await db.contacts.add({ name: 'beauté import', type: ContactType.SUPPLIER, phone: '020', balance: -100 });
    const { user } = await renderBuilder();
    await waitFor(() => expect(screen.getByRole('option', { name: 'beauté import' })).toBeInTheDocument());
    await user.selectOptions(screen.getByLabelText('Fournisseur'), 'OTHER');
    await user.type(screen.getByLabelText('Nom fournisseur'), 'Beauté Import');
    await user.type(screen.getByLabelText('Adresse'), 'Ivato');
    await chooseProduct(user, screen.getByLabelText('Produit cosmétique'), 'Savon');
    await user.click(generateButton());
    await waitFor(() => expect(printPurchaseOrder).toHaveBeenCalledOnce());
    expect(printed()).toMatchObject({ supplierName: 'Beauté Import', supplierPhone: '', supplierAddress: 'Ivato' });
    expect(await db.contacts.toArray()).toStrictEqual([{ id: 1, name: 'beauté import', type: 'FOURNISSEUR', phone: '020', balance: -100 }]);
    expect(screen.getByLabelText('Fournisseur')).toHaveValue('1');
  });

  it('shows a failure of the document with its own text and lets the user try again', async () => {
    vi.mocked(printPurchaseOrder).mockRejectedValueOnce(new Error('Mémoire insuffisante'));
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await db.contacts.add({ name: 'Madacosmé', type: ContactType.SUPPLIER, balance: 0 });
    const { user } = await renderBuilder();
    await waitFor(() => expect(screen.getByRole('option', { name: 'Madacosmé' })).toBeInTheDocument());
    await user.selectOptions(screen.getByLabelText('Fournisseur'), 'Madacosmé');
    await chooseProduct(user, screen.getByLabelText('Produit cosmétique'), 'Savon');
    await user.click(generateButton());
    await waitFor(() => expect(showMessage).toHaveBeenCalledWith('Mémoire insuffisante'));
    await waitFor(() => expect(generateButton()).toBeEnabled());
  });
});
