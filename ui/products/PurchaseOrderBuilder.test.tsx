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

// A closed chooser holds only the entry it shows: the user reaches for it first, as a click does.
async function chooseProduct(user: ReturnType<typeof userEvent.setup>, chooser: HTMLElement, value: string) {
  await user.click(chooser);
  await user.selectOptions(chooser, value);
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
  it('lists every product, in list order, only while a line\'s chooser has the focus, and keeps the choice shown', async () => {
    const { user } = await renderBuilder();
    const chooser = () => within(rows()[0]).getByLabelText<HTMLSelectElement>('Produit cosmétique');
    const entries = () => [...chooser().options].map((option) => option.textContent);
    expect(entries()).toEqual(['Sélectionner un produit cosmétique...']);
    // Reached with the keyboard: the list is there before the first arrow key moves the choice.
    for (let step = 0; step < 6 && document.activeElement !== chooser(); step += 1) await user.tab();
    expect(chooser()).toHaveFocus();
    expect(entries()).toEqual(['Sélectionner un produit cosmétique...', 'Crème de jour', 'Savon']);
    await user.selectOptions(chooser(), 'Savon');
    await user.click(screen.getByRole('button', { name: 'Ajouter une ligne' }));
    expect(entries()).toEqual(['Sélectionner un produit cosmétique...', 'Savon']);
    expect(chooser()).toHaveValue('2');
    expect(within(rows()[1]).getByLabelText<HTMLSelectElement>('Produit cosmétique').options).toHaveLength(1);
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
