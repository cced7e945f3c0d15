import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation, showMessage } from '../bridge/messages';
import { clearDefaultInvoiceFormat, getDefaultInvoiceFormat, printInvoice } from '../documents';
import { db } from '../store';
import { productRecord } from '../products/testDatabase';
import { resetSharedDatabase } from '../store/testing';
import { PosScreen } from './PosScreen';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));
vi.mock('../documents', () => ({
  printInvoice: vi.fn(),
  getDefaultInvoiceFormat: vi.fn(),
  setDefaultInvoiceFormat: vi.fn(),
  clearDefaultInvoiceFormat: vi.fn(),
}));
const ask = vi.mocked(askConfirmation);

beforeEach(async () => {
  await resetSharedDatabase();
  ask.mockResolvedValue(true);
  vi.mocked(getDefaultInvoiceFormat).mockReturnValue('A4');
  vi.mocked(printInvoice).mockResolvedValue(undefined);
});

const openShift = () => db.shifts.add({ openDate: new Date(), openBalance: 0, status: 'OUVERT' });
const tile = (name: string) => screen.getByRole('button', { name: new RegExp(name) });
const postButton = () => screen.getByRole('button', { name: /Valider la Transaction|Enregistrer Modification/ });

describe('PosScreen', () => {
  it('lists in the history the sales a restore left without a date, after the dated ones', async () => {
    const sale = { totalProfit: 0, isSpecialCustomerProfit: false, paymentMethod: 'ESPECE' as const, isCredit: false, shiftId: 1 };
    await db.sales.bulkAdd([
      { ...sale, date: 'demain' as never, totalAmount: 300 },
      { ...sale, date: new Date(Date.UTC(2026, 4, 31, 10)), totalAmount: 100 },
      { ...sale, date: undefined as never, totalAmount: 400 },
      { ...sale, date: new Date(Date.UTC(2026, 5, 1, 10)), totalAmount: 200 },
    ]);
    render(<PosScreen />);
    // The panel's rows replace its "Aucune vente trouvée" once the sales are read.
    const rows = () => within(screen.getByTestId('history-rows')).getAllByRole('row');
    await waitFor(() => expect(rows()).toHaveLength(4));
    expect(rows().map((row) => row.lastElementChild?.textContent)).toEqual(['200 Ar', '100 Ar', '400 Ar', '300 Ar']);
  });

  it('searches the whole history from its own field: the newest matches, and the newest sales again once cleared', async () => {
    const user = userEvent.setup();
    const sale = { totalProfit: 0, isSpecialCustomerProfit: false, isCredit: false, shiftId: 1 };
    await db.sales.bulkAdd(
      Array.from({ length: 200 }, (_, index) => ({
        ...sale, date: new Date(Date.UTC(2026, 0, 1) + index * 3_600_000), totalAmount: 100 * (index + 1),
        ...(index % 50 === 7 ? { paymentMethod: 'MOBILE_MONEY' as const, paymentRef: `MP${index}` } : { paymentMethod: 'ESPECE' as const }),
      })),
    );
    render(<PosScreen />);
    const listed = () => screen.getByTestId('history-rows');
    await waitFor(() => expect(listed()).toHaveAttribute('data-row-count', '80'));
    const field = screen.getByPlaceholderText('Recherche : date, montant, client, mode de paiement...');
    await user.type(field, 'mobile');
    await waitFor(() => expect(listed()).toHaveAttribute('data-row-count', '4'));
    expect(within(listed()).getAllByRole('row').map((row) => row.lastElementChild?.textContent)).toEqual(['15.800 Ar', '10.800 Ar', '5.800 Ar', '800 Ar']);
    await user.clear(field);
    await user.type(field, 'mp57');
    await waitFor(() => expect(within(listed()).getAllByRole('row')).toHaveLength(1));
    expect(listed()).toHaveTextContent('MOBILE MONEY5.800 Ar');
    await user.clear(field);
    await waitFor(() => expect(listed()).toHaveAttribute('data-row-count', '80'));
    expect(within(listed()).getAllByRole('row')[0]).toHaveTextContent('20.000 Ar');
  });

  it('offers nothing to sell while no shift is open', async () => {
    await db.products.add(productRecord({ name: 'Crème A', currentStock: 0.5 }));
    await db.products.add(productRecord({ name: 'Savon vide', currentStock: 0 }));
    render(<PosScreen />);
    expect(await screen.findByText('Action Requise: Ouvrir une recette avant de vendre.')).toBeInTheDocument();
    await waitFor(() => expect(tile('Crème A')).toBeDisabled());
    expect(screen.queryByText('Savon vide')).not.toBeInTheDocument();
    expect(postButton()).toBeDisabled();
    await userEvent.setup().type(screen.getByPlaceholderText('Chercher produit cosmétique...'), 'lait');
    expect(screen.getByText('Stock Epuisé / Inexistant')).toBeInTheDocument();
  });

  it('sells with VAT, shows the success screen, and starts the next sale with the same payment method', async () => {
    const user = userEvent.setup();
    await openShift();
    await db.config.add({ shopName: 'B', shopAddress: 'A', shopPhone: 'T', shopNIF: '', shopSTAT: '', tvaPercentage: 20, currency: 'Ar', logo: '' });
    await db.products.add(productRecord({ name: 'Crème A', sellPrice: 5000, buyPrice: 3000, currentStock: 3 }));
    render(<PosScreen />);
    await waitFor(() => expect(tile('Crème A')).toBeEnabled());
    expect(screen.getByText('Facture Vide')).toBeInTheDocument();

    await user.click(tile('Crème A'));
    await user.click(tile('Crème A'));
    expect(screen.getAllByTestId('cart-line')).toHaveLength(2);
    expect(screen.getByText('2. Crème A')).toBeInTheDocument();
    const totals = screen.getByTestId('totals-block');
    expect(within(totals).getByText('2 articles')).toBeInTheDocument();
    expect(within(totals).getByTestId('sale-total')).toHaveTextContent(/^12\.000$/);
    expect(within(totals).getByTestId('vat-lines')).toHaveTextContent(
      'Total vente HT10.000 ArTVA (20%)2.000 ArLe total à régler = vente + TVA',
    );

    await user.click(screen.getByRole('button', { name: 'M-MONEY' }));
    await user.type(screen.getByPlaceholderText('Réf Mobile Money...'), 'MP-1');
    await user.click(postButton());
    expect(await screen.findByText('Vente Validée !')).toBeInTheDocument();
    expect(screen.getByText('FAC-000001')).toBeInTheDocument();
    expect(screen.getByText('Format actuel : Facture A4 standard')).toBeInTheDocument();
    expect(printInvoice).toHaveBeenCalledWith(1, 'A4');
    expect(await db.sales.toArray()).toMatchObject([{ totalAmount: 12000, paymentMethod: 'MOBILE_MONEY', paymentRef: 'MP-1' }]);

    await user.click(screen.getByRole('button', { name: 'Imprimer Facture' }));
    expect(printInvoice).toHaveBeenLastCalledWith(1, 'A4');
    await user.click(screen.getByRole('button', { name: 'Nouvelle Vente' }));
    expect(screen.getByText('Facture Vide')).toBeInTheDocument();
    await waitFor(() => expect(tile('Crème A')).toHaveTextContent('STOCK: 1'));
    await user.click(tile('Crème A'));
    expect(screen.getByRole('button', { name: 'M-MONEY' })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByPlaceholderText('Réf Mobile Money...')).toHaveValue('');
  });

  it('reopens a sale of the history for edit, asking first when the cart holds lines', async () => {
    const user = userEvent.setup();
    const shiftId = (await openShift()) as number;
    const productId = (await db.products.add(productRecord({ name: 'Crème A', currentStock: 5 }))) as number;
    const saleId = (await db.sales.add({
      date: new Date('2026-05-31T10:00:00Z'), totalAmount: 3000, totalProfit: 1000, isSpecialCustomerProfit: false,
      paymentMethod: 'ESPECE', isCredit: false, shiftId,
    })) as number;
    await db.saleItems.add({ saleId, productId, quantity: 2, priceAtSale: 1500, costAtSale: 1000, profitAtSale: 1000 });
    render(<PosScreen />);
    const row = await screen.findByTitle('Cliquer pour rouvrir cette vente dans la facturation en cours');
    expect(row).toHaveTextContent('Client de passageESPÈCE3.000 Ar');

    await waitFor(() => expect(tile('Crème A')).toBeEnabled());
    await user.click(tile('Crème A'));
    ask.mockResolvedValueOnce(false);
    await user.click(row);
    expect(ask).toHaveBeenCalledWith('La facture en cours sera remplacée par cette vente. Continuer ?');
    expect(screen.getByText('Facturation En Cours')).toBeInTheDocument();

    await user.click(row);
    expect(await screen.findByText(`Modification Facture #${saleId}`)).toBeInTheDocument();
    expect(screen.getByText('1 clic = 1 ligne • Qté ajustable • Stock max: 7')).toBeInTheDocument();
    expect(postButton()).toHaveTextContent('Enregistrer Modification');
    await user.click(screen.getByRole('button', { name: 'Annuler la modification' }));
    expect(screen.getByText('Facturation En Cours')).toBeInTheDocument();
    expect(screen.getByText('Facture Vide')).toBeInTheDocument();
  });

  it('never keeps a client that left the list, and forgets the remembered format at once', async () => {
    const user = userEvent.setup();
    vi.mocked(getDefaultInvoiceFormat).mockReturnValue('THERMAL');
    await openShift();
    await db.products.add(productRecord({ name: 'Crème A' }));
    const clientId = (await db.contacts.add({ name: 'Rasoa', type: 'CLIENT', balance: 0 })) as number;
    render(<PosScreen />);
    await waitFor(() => expect(tile('Crème A')).toBeEnabled());
    await user.click(tile('Crème A'));
    await user.selectOptions(screen.getByRole('combobox'), 'Rasoa');
    expect(screen.queryByPlaceholderText('Nom du client')).not.toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'DETTE CLIENT' }));
    expect(screen.getByText(/^Après validation, 1\.500 Ar sera ajouté/)).toBeInTheDocument();
    expect(postButton()).toBeEnabled();

    await act(() => db.contacts.delete(clientId));
    await waitFor(() => expect(screen.getByRole('combobox')).toHaveValue(''));
    expect(screen.getByPlaceholderText('Nom du client')).toBeInTheDocument();
    expect(postButton()).toBeDisabled();

    expect(screen.getByRole('button', { name: 'Papier thermique' })).toHaveAttribute('aria-pressed', 'true');
    await user.click(screen.getByRole('checkbox', { name: 'Utiliser ce format comme choix par défaut' }));
    await user.click(screen.getByRole('button', { name: 'Réinitialiser le choix par défaut' }));
    expect(clearDefaultInvoiceFormat).toHaveBeenCalled();
    expect(showMessage).toHaveBeenCalledWith('Choix de facture par défaut réinitialisé.');
    expect(screen.getByRole('button', { name: 'A4 Standard' })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByRole('checkbox', { name: 'Utiliser ce format comme choix par défaut' })).not.toBeChecked();
  });
});
