import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { BackupTableName } from './format/constants';
import { reviveDate, reviveDates } from './reviveDates';
import { sanitizeRows } from './sanitizeRows';
import { numberOf } from './values';

const NOW = new Date('2026-01-15T09:00:00.000Z');
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(NOW);
});
afterEach(() => vi.useRealTimers());

/** The restore's path for one row: revived, then cleaned. */
const restored = (table: BackupTableName, row: unknown) => sanitizeRows(table, reviveDates(table, [row]));

describe('reviveDate', () => {
  it.each([
    ['an ISO text', '2024-05-31T00:00:00.000Z', new Date(Date.UTC(2024, 4, 31))],
    ['a day alone', '2024-05-31', new Date(Date.UTC(2024, 4, 31))],
    ['milliseconds', 1717113600000, new Date(Date.UTC(2024, 4, 31))],
    ['zero milliseconds', 0, new Date(0)],
    ['an unreadable text', 'demain', 'demain'],
    ['a space for the "T", no seconds: local time', '2026-12-14 10:00', new Date(2026, 11, 14, 10, 0)],
    ['an offset without its colon and a comma for the point', '2026-12-14T10:00:00,5+0300', new Date(Date.UTC(2026, 11, 14, 7, 0, 0, 500))],
    ['the year first with slashes', '2024/05/31', new Date(Date.UTC(2024, 4, 31))],
    ['the day first as the screens write it', '31/05/2024 14:05', new Date(2024, 4, 31, 14, 5)],
    ['the day first, alone', ' 31/05/2024 ', new Date(Date.UTC(2024, 4, 31))],
    ['a day that no month has', '2023-02-29', '2023-02-29'],
    ['an hour past the day', '2026-12-14 24:00', '2026-12-14 24:00'],
    ['a word and a number', 'vente 3', 'vente 3'],
    ['a bare number text', '5', '5'],
    ['an impossible day', '2024-13-45', '2024-13-45'],
    ['a number beyond every date', 9e15, 9e15],
    ['true', true, true],
    ['null', null, null],
    ['a list', [2024], [2024]],
  ])('%s', (_, value, expected) => {
    expect(reviveDate(value)).toEqual(expected);
  });

  it('revives only the date fields of the table and of payments, leaving absent ones absent', () => {
    const [sale] = reviveDates('sales', [{ date: '2024-05-31T10:00:00.000Z', totalAmount: '2024-05-31' }]);
    expect(sale).toEqual({ date: new Date('2024-05-31T10:00:00.000Z'), totalAmount: '2024-05-31' });
    const [credit] = reviveDates('credits', [
      { date: 0, paymentHistory: [{ paymentDate: '2024-06-01', reason: 7 }, { reason: 'Acompte' }, 'x'] },
    ]) as Record<string, unknown>[];
    expect(credit).toEqual({
      date: new Date(0),
      paymentHistory: [{ paymentDate: new Date('2024-06-01') }, { reason: 'Acompte' }, 'x'],
    });
    expect(reviveDates('contacts', [null, 'row', 3])).toEqual([null, 'row', 3]);
  });
});

describe('numberOf', () => {
  it.each([
    [undefined, 0], [null, 0], [false, 0], ['', 0], [Number.NaN, 0], [true, 1], [-4.5, -4.5],
    [' 12.5 ', 12.5], ['-3', -3], ['1e3', 1000], ['.5', 0.5],
    ['douze', 0], ['0x10', 0], ['Infinity', 0], ['1e999', 0], [Infinity, 0], [[], 0], [[7], 0], [{}, 0],
  ])('of %j is %j', (value, expected) => {
    expect(numberOf(value)).toBe(expected);
  });
});

describe('sanitizeRows', () => {
  it.each<[string, BackupTableName, unknown, Record<string, unknown>]>([
    ['a product clamps its stock and fills missing prices', 'products',
      { id: 1, name: 'Crème', unit: 'PIÈCE', currentStock: -3, sellPrice: '1500' },
      { id: 1, name: 'Crème', unit: 'PIÈCE', currentStock: 0, buyPrice: 0, sellPrice: 1500 }],
    ['a product whose numbers are a word, a list and a record gets 0s', 'products',
      { id: 1, name: 'Crème', unit: 'PIÈCE', currentStock: 'beaucoup', buyPrice: [100], sellPrice: { v: 1 } },
      { id: 1, name: 'Crème', unit: 'PIÈCE', currentStock: 0, buyPrice: 0, sellPrice: 0 }],
    ['a product without name or unit gets empty texts; a number label becomes text, a list label goes', 'products',
      { id: 2, currentStock: 1, buyPrice: 1, sellPrice: 2, otherUnit: ['ml'] },
      { id: 2, name: '', unit: '', currentStock: 1, buyPrice: 1, sellPrice: 2 }],
    ['a sale without the special-profit flag gets false', 'sales',
      { id: 1, totalAmount: 100, totalProfit: 10, paymentMethod: 'ESPECE', isCredit: false, shiftId: 1 },
      { id: 1, totalAmount: 100, totalProfit: 10, isSpecialCustomerProfit: false, paymentMethod: 'ESPECE', isCredit: false, shiftId: 1 }],
    ['a sale keeps its numbers unclamped, reads numeric texts and empties the rest', 'sales',
      { id: 1, totalAmount: '-20', totalProfit: 'n/a', isSpecialCustomerProfit: true, paymentMethod: 5, customerId: '4', walkInCustomerName: 12 },
      { id: 1, totalAmount: -20, totalProfit: 0, isSpecialCustomerProfit: true, paymentMethod: '5', shiftId: 0, customerId: 4, walkInCustomerName: '12' }],
    ['a debt of −50 alone becomes 0 everywhere and paid', 'credits',
      { id: 1, contactId: 1, type: 'CREDIT_CLIENT', description: '', amount: -50 },
      { id: 1, contactId: 1, type: 'CREDIT_CLIENT', description: '', amount: 0, originalAmount: 0, remainingAmount: 0, paymentHistory: [], status: 'PAID' }],
    ['a debt of 1000 without remaining keeps 1000 owed and becomes pending', 'credits',
      { id: 1, contactId: 1, type: 'CREDIT_CLIENT', description: '', amount: 1000, status: 'pending' },
      { id: 1, contactId: 1, type: 'CREDIT_CLIENT', description: '', amount: 1000, originalAmount: 1000, remainingAmount: 1000, paymentHistory: [], status: 'PENDING' }],
    ['a partial debt with nothing remaining stays partial', 'credits',
      { id: 1, contactId: 1, type: 'CREDIT_CLIENT', description: '', amount: 0, originalAmount: 900, remainingAmount: 0, status: 'PARTIAL', paymentHistory: [] },
      { id: 1, contactId: 1, type: 'CREDIT_CLIENT', description: '', amount: 0, originalAmount: 900, remainingAmount: 0, status: 'PARTIAL', paymentHistory: [] }],
    ['a debt drops payments that are not records, reads their amounts and loses a number reason', 'credits',
      { id: 1, contactId: '2', amount: 10, paymentHistory: [null, 4, [1], { amount: '5', reason: 3, paymentDate: '2024-06-01' }] },
      { id: 1, contactId: 2, type: '', description: '', amount: 10, originalAmount: 10, remainingAmount: 10, status: 'PENDING',
        paymentHistory: [{ amount: 5, paymentDate: new Date('2024-06-01') }] }],
    ['a debt whose history is not a list gets an empty one', 'credits',
      { id: 1, contactId: 1, type: 'CREDIT_CLIENT', description: '', amount: 1, remainingAmount: 'x', paymentHistory: { 0: {} }, status: 'PAID' },
      { id: 1, contactId: 1, type: 'CREDIT_CLIENT', description: '', amount: 1, originalAmount: 1, remainingAmount: 0, paymentHistory: [], status: 'PAID' }],
    ['an inventory without title, items or creation gets them', 'manualInventories',
      { id: 1, date: '2024-05-31', responsible: 'R', reason: '', notes: '' },
      { id: 1, date: new Date('2024-05-31'), title: 'Inventaire manuel', responsible: 'R', reason: '', notes: '', items: [], createdAt: NOW }],
    ['an inventory cleans its lines and drops the ones that are not records', 'manualInventories',
      { id: 1, title: 42, responsible: 'R', reason: null, notes: [], createdAt: '2024-05-31',
        items: ['x', null, [], { productName: '  ', theoreticalQuantity: -2, countedQuantity: '3', observation: 7 }, { productName: ' Gel ', theoreticalQuantity: 1, countedQuantity: 1 }] },
      { id: 1, title: '42', responsible: 'R', reason: '', notes: '', createdAt: new Date('2024-05-31'),
        items: [
          { productName: 'Produit cosmétique', theoreticalQuantity: 0, countedQuantity: 3, observation: '7' },
          { productName: 'Gel', theoreticalQuantity: 1, countedQuantity: 1, observation: '' },
        ] }],
    ['a movement keeps a negative quantity and no sale price', 'stockMovements',
      { id: 1, productId: 1, type: 'IN', comment: '', quantityAdded: -2, previousStock: -1, newStock: '4', costPriceAtTime: null },
      { id: 1, productId: 1, type: 'IN', comment: '', quantityAdded: -2, previousStock: 0, newStock: 4, costPriceAtTime: 0 }],
    ['a movement clamps a sale price it has', 'stockMovements',
      { id: 1, productId: 1, type: 'IN', comment: '', quantityAdded: 1, previousStock: 0, newStock: 1, costPriceAtTime: 1, sellPriceAtTime: -9 },
      { id: 1, productId: 1, type: 'IN', comment: '', quantityAdded: 1, previousStock: 0, newStock: 1, costPriceAtTime: 1, sellPriceAtTime: 0 }],
    ['a contact with a text balance and a record for a phone', 'contacts',
      { id: 1, name: 'Rasoa', type: 'CLIENT', balance: '-1500.5', phone: { n: 1 }, address: null },
      { id: 1, name: 'Rasoa', type: 'CLIENT', balance: -1500.5, address: null }],
    ['a journal entry keeps its reference and reads its amount', 'financialTransactions',
      { id: 1, date: 1717113600000, type: 'RECETTE', amount: '15000', category: 'VENTE', description: 'Vente #1', referenceId: 1, referenceType: 'SALE', shiftId: 1 },
      { id: 1, date: new Date(1717113600000), type: 'RECETTE', amount: 15000, category: 'VENTE', description: 'Vente #1', referenceId: 1, referenceType: 'SALE', shiftId: 1 }],
    ['a configuration without VAT stays without', 'config',
      { id: 1, shopName: 'B', shopAddress: 'A', shopPhone: 'T', shopNIF: '', shopSTAT: '', currency: 'Ar', logo: '' },
      { id: 1, shopName: 'B', shopAddress: 'A', shopPhone: 'T', shopNIF: '', shopSTAT: '', currency: 'Ar', logo: '' }],
    ['a configuration missing its texts gets empty ones', 'config',
      { id: 1, tvaPercentage: '5.5' },
      { id: 1, shopName: '', shopAddress: '', shopPhone: '', shopNIF: '', shopSTAT: '', currency: '', logo: '', tvaPercentage: 5.5 }],
    ['a staff member keeps an unreadable date as text', 'personnel',
      { id: 1, firstName: 'Hery', lastName: 'Rabe', poste: 'Livreur', address: 'Ivato', createdAt: 'demain', cin: 101 },
      { id: 1, firstName: 'Hery', lastName: 'Rabe', poste: 'Livreur', address: 'Ivato', createdAt: 'demain', cin: '101' }],
    ['a shift reads its balances', 'shifts',
      { id: 1, openDate: '2024-05-31T05:00:00.000Z', openBalance: '50000', status: 'FERME', closeBalance: [] },
      { id: 1, openDate: new Date('2024-05-31T05:00:00.000Z'), openBalance: 50000, status: 'FERME', closeBalance: 0 }],
    ['a sale line reads every number', 'saleItems',
      { id: 1, saleId: '1', productId: 2, quantity: true, priceAtSale: '1e3', costAtSale: {}, profitAtSale: -5 },
      { id: 1, saleId: 1, productId: 2, quantity: 1, priceAtSale: 1000, costAtSale: 0, profitAtSale: -5 }],
  ])('%s', (_, table, row, expected) => {
    expect(restored(table, row)).toStrictEqual([expected]);
  });

  it('drops rows that are not records and keeps the last row of each numeric id, at its own place', () => {
    const rows = [null, 'x', 3, true, [1], { id: 7, name: 'a' }, { name: 'b' }, { id: '7', name: 'c' }, { id: 7, name: 'd' }, { name: 'e' }];
    expect(sanitizeRows('contacts', rows).map((row) => row.name)).toEqual(['b', 'c', 'd', 'e']);
  });

  it('never changes the file’s rows', () => {
    const row = { id: 1, currentStock: -3, items: [] };
    const rows = [row];
    sanitizeRows('products', reviveDates('products', rows));
    expect(rows).toEqual([{ id: 1, currentStock: -3, items: [] }]);
  });
});
