import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { showMessage } from '../bridge/messages';
import { printInvoice } from '../documents';
import { db, type Credit, type Product, type Sale, type StockMovement } from '../store';
import { useTimeZone } from '../store/formatters.cases';
import { resetSharedDatabase } from '../store/testing';
import { DashboardScreen } from './DashboardScreen';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));
vi.mock('../documents', () => ({ printInvoice: vi.fn() }));
const print = vi.mocked(printInvoice);
const message = vi.mocked(showMessage);

// The shop's zone, UTC+3, and a clock at 10:00 local time on 14 December 2026.
useTimeZone('Indian/Antananarivo');
const at = (iso: string) => new Date(iso);

beforeEach(async () => {
  await resetSharedDatabase();
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(at('2026-12-14T07:00:00.000Z'));
});
afterEach(() => vi.useRealTimers());

const product = (name: string, currentStock: number, buyPrice: number): Product => ({
  name, currentStock, buyPrice, sellPrice: buyPrice * 2, unit: 'PIÈCE', entryDate: at('2026-01-01'), lastUpdated: at('2026-01-01'),
});
const sale = (date: string, totalAmount: number, totalProfit: number, paymentMethod: Sale['paymentMethod'] = 'ESPECE', isCredit = false): Sale => ({
  date: at(date), totalAmount, totalProfit, paymentMethod, isCredit, isSpecialCustomerProfit: false, shiftId: 1,
});

async function seedShop(): Promise<void> {
  await db.products.bulkAdd([product('Crème', 8, 100), product('Savon', 5, 10), product('Gel', 5.5, 1_000), product('Lait', -2, 50)]);
  await db.sales.bulkAdd([
    sale('2026-12-13T22:30:00.000Z', 10_000, 2_000), // 01:30 local on the 14th
    sale('2026-12-13T20:59:59.999Z', 7_000, 1_000), // the 13th
    sale('2026-12-14T05:00:00.000Z', 5_000, 500, 'MOBILE_MONEY', true),
    sale('2026-12-14T21:00:00.000Z', 3_000, 300), // the 15th, local
  ]);
  await db.credits.bulkAdd([
    { contactId: 1, type: 'CREDIT_CLIENT', amount: 30_000, originalAmount: 50_000, remainingAmount: 30_000, date: at('2026-12-14T06:00:00.000Z'), status: 'PARTIAL', description: '' },
    { contactId: 2, type: 'CREDIT_FOURNISSEUR', amount: 80_000, originalAmount: 80_000, date: at('2026-12-14T06:00:00.000Z'), status: 'PENDING', description: '' },
    { contactId: 1, type: 'CREDIT_CLIENT', amount: 12_000, originalAmount: 12_000, date: at('2026-12-13T20:00:00.000Z'), status: 'PENDING', description: '' },
  ] as Credit[]);
  // Crème: 2 at the end of the 13th, then today's entry of 10 and a sale of 4.
  await db.stockMovements.bulkAdd([
    { productId: 1, date: at('2026-12-14T00:00:00.000Z'), type: 'IN', quantityAdded: 10, previousStock: 2, newStock: 12, costPriceAtTime: 100, comment: '' },
    { productId: 1, date: at('2026-12-14T06:30:00.000Z'), type: 'OUT', quantityAdded: 4, previousStock: 12, newStock: 8, costPriceAtTime: 100, comment: '' },
  ] as StockMovement[]);
}

const figure = (testId: string) => screen.getByTestId(testId).textContent;
const card = (testId: string) => within(screen.getByTestId(`${testId}-card`));

describe('DashboardScreen', () => {
  it('shows the figures of the local day, and each range card follows its own dates', async () => {
    await seedShop();
    render(<DashboardScreen onNavigate={vi.fn()} />);
    await waitFor(() => expect(figure('today-sales')).toBe('15.000 Ar'));
    expect(figure('today-profit')).toBe('2.500 Ar');
    expect(figure('customer-credits')).toBe('30.000 Ar');
    // Now: 8 × 100 + 5 × 10 + 5.5 × 1000 − 2 × 50; at the end of the day nothing is undone, the short stock counting 0.
    expect(figure('total-stock-value')).toBe('6.250 Ar');
    expect(figure('day-stock-value')).toBe('6.350 Ar');
    expect(figure('range-sales')).toBe('15.000 Ar');
    expect(figure('range-debt')).toBe('30.000 Ar');

    fireEvent.change(card('range-sales').getByLabelText('Date début'), { target: { value: '2026-12-13' } });
    await waitFor(() => expect(figure('range-sales')).toBe('22.000 Ar'));
    fireEvent.change(card('range-profit').getByLabelText('Date fin'), { target: { value: '2026-12-15' } });
    await waitFor(() => expect(figure('range-profit')).toBe('2.800 Ar'));
    fireEvent.change(card('range-debt').getByLabelText('Date début'), { target: { value: '2026-12-15' } });
    await waitFor(() => expect(figure('range-debt')).toBe('0 Ar')); // a start after the end
    // The end of the 13th: Crème back to 2.
    fireEvent.change(card('range-stock-value').getByLabelText('Date fin'), { target: { value: '2026-12-13' } });
    await waitFor(() => expect(figure('range-stock-value')).toBe('5.750 Ar'));
    expect(figure('today-sales')).toBe('15.000 Ar');

    fireEvent.change(screen.getByLabelText('Date consultée'), { target: { value: '' } });
    await waitFor(() => expect(figure('today-sales')).toBe('0 Ar'));
    expect(figure('customer-credits')).toBe('0 Ar');
    expect(figure('day-stock-value')).toBe('6.350 Ar');
  });

  it('follows a sale, a settlement and a restock made elsewhere', async () => {
    await seedShop();
    render(<DashboardScreen onNavigate={vi.fn()} />);
    await waitFor(() => expect(figure('today-sales')).toBe('15.000 Ar'));
    expect(screen.getAllByTestId('low-stock-row').map((row) => row.textContent)).toEqual(['SavonQTE: 5', 'LaitQTE: -2']);

    await db.sales.add(sale('2026-12-14T07:00:00.000Z', 2_000, 400));
    await waitFor(() => expect(figure('today-sales')).toBe('17.000 Ar'));
    await db.credits.update(1, { remainingAmount: 0, amount: 0, status: 'PAID' });
    await waitFor(() => expect(figure('customer-credits')).toBe('0 Ar'));
    expect(figure('range-debt')).toBe('0 Ar');
    await db.products.update(2, { currentStock: 12 });
    await waitFor(() => expect(screen.getAllByTestId('low-stock-row')).toHaveLength(1));
    expect(figure('total-stock-value')).toBe('6.320 Ar');
  });

  it('lists the five newest sales, equal dates in ascending id, with their reference and stored mode', async () => {
    const newest = '2026-12-14T06:00:00.000Z';
    await db.sales.bulkAdd([
      sale('2026-12-10T06:00:00.000Z', 1, 0),
      sale('2026-12-11T06:00:00.000Z', 2, 0),
      ...[3, 4, 5, 6, 7, 8].map((n) => sale(newest, n * 1_000, 0, n === 4 ? 'MOBILE_MONEY' : 'ESPECE', n === 5)),
    ]);
    await db.sales.add({ ...sale('2026-12-01T06:00:00.000Z', 9, 0), id: 123_456 });
    render(<DashboardScreen onNavigate={vi.fn()} />);
    const rows = () => [...screen.getByTestId('recent-sales').children].map((row) => [...row.children].slice(0, 3).map((cell) => cell.textContent));
    // The sales tied with the fifth are read after the newest five: wait for both.
    await waitFor(() => expect(rows()[0]?.[0]).toBe('FAC-00003'));
    expect(rows()).toEqual([
      ['FAC-00003', '3.000 Ar', 'ESPECE'],
      ['FAC-00004', '4.000 Ar', 'MOBILE_MONEY'],
      ['FAC-00005', '5.000 Ar', 'ESPECE'], // on credit, shown by its stored method
      ['FAC-00006', '6.000 Ar', 'ESPECE'],
      ['FAC-00007', '7.000 Ar', 'ESPECE'],
    ]);
    await db.sales.add(sale('2026-12-14T07:00:00.000Z', 1_000, 0));
    await waitFor(() => expect(screen.getByTestId('recent-sales').firstElementChild).toHaveTextContent('FAC-123457'));
  });

  it('shows the heads and no sale, the optimised stock message, and sends «Historique Complet» to the quick sale', async () => {
    const onNavigate = vi.fn();
    render(<DashboardScreen onNavigate={onNavigate} />);
    expect(await screen.findByText('Stock cosmétique optimisé')).toBeInTheDocument();
    expect(screen.getByRole('columnheader', { name: 'REF #' })).toBeInTheDocument();
    expect(screen.getByTestId('recent-sales').children).toHaveLength(0);
    await userEvent.click(screen.getByRole('button', { name: 'Historique Complet' }));
    expect(onNavigate).toHaveBeenCalledWith('pos');
  });

  it('prints a sale again in the remembered format, and tells when its invoice cannot be built', async () => {
    await db.sales.add(sale('2026-12-14T06:00:00.000Z', 1_000, 0));
    render(<DashboardScreen onNavigate={vi.fn()} />);
    const reprint = await screen.findByRole('button', { name: 'Rééditer la facture' });
    print.mockResolvedValueOnce(undefined);
    await userEvent.click(reprint);
    expect(print).toHaveBeenCalledWith(1);
    expect(message).not.toHaveBeenCalled();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    print.mockRejectedValueOnce(new Error('lecture refusée'));
    await userEvent.click(reprint);
    await waitFor(() => expect(message).toHaveBeenCalledWith('Impossible de générer la facture PDF.'));
  });
});
