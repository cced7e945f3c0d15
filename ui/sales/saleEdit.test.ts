import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation, showMessage } from '../bridge/messages';
import type { Sale, ShopDatabase } from '../store';
import { settleDebts } from '../debts';
import { clientOfSaleGone, writeSale } from './posting';
import { LOAD_FAILED_MESSAGE, loadSaleForEdit, readSaleForEdit, REPLACE_CART_QUESTION } from './saleEdit';
import { addClient, addProduct, draft, line, openShift, salesDatabase } from './testShop';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));
const ask = vi.mocked(askConfirmation);

let database: ShopDatabase;
let shiftId: number;
beforeEach(async () => {
  database = salesDatabase();
  shiftId = await openShift(database);
});
afterEach(async () => {
  await database.delete();
});

const storedSale = async (id: number) => (await database.sales.get(id)) as Sale & { id: number };

describe('readSaleForEdit', () => {
  it('bounds each line by the live stock plus what the sale took of that product', async () => {
    const a = await addProduct(database, { name: 'Crème A', currentStock: 10 });
    const b = await addProduct(database, { name: 'Savon B', currentStock: 10 });
    const saleId = await writeSale(draft([line(a, 2), line(b, 4), line(a, 1)]), shiftId, database);
    await database.products.update(a.id, { currentStock: 5 });
    const { cart } = await readSaleForEdit(await storedSale(saleId), database);
    expect(cart.map(({ name, quantity, stock }) => [name, quantity, stock])).toEqual([
      ['Crème A', 2, 8],
      ['Savon B', 4, 10],
      ['Crème A', 1, 8],
    ]);
    expect(cart.map((row) => row.rowId.split('-').slice(0, 2).join('-'))).toEqual([`${a.id}-1`, `${b.id}-2`, `${a.id}-3`]);
  });

  it('falls back on the product for prices stored as 0, and names a deleted product by its id', async () => {
    const a = await addProduct(database, { currentStock: 10, sellPrice: 2500, buyPrice: 1200 });
    const gone = await addProduct(database, { name: 'Savon', currentStock: 6 });
    const saleId = await writeSale(draft([line(a, 1, { price: 0, cost: 0 }), line(gone, 3, { price: 800 })]), shiftId, database);
    await database.products.delete(gone.id);
    const { cart } = await readSaleForEdit(await storedSale(saleId), database);
    expect(cart.map(({ name, price, cost, stock }) => ({ name, price, cost, stock }))).toEqual([
      { name: a.name, price: 2500, cost: 1200, stock: 10 },
      { name: `Produit cosmétique #${gone.id}`, price: 800, cost: gone.buyPrice, stock: 3 },
    ]);
  });

  it('fills the form from the sale: a walk-in customer on credit comes back as the client it added', async () => {
    const a = await addProduct(database);
    const saleId = await writeSale(
      draft([line(a)], { isCredit: true, walkInName: 'Rakoto', settlementDate: '2026-06-15' }),
      shiftId,
      database,
    );
    await database.sales.update(saleId, { isSpecialCustomerProfit: true });
    const { fields } = await readSaleForEdit(await storedSale(saleId), database);
    expect(fields).toEqual({
      clientId: 1, walkInName: '', walkInPhone: '', walkInAddress: '', paymentMethod: 'ESPECE', paymentRef: '',
      isCredit: true, settlementDate: '2026-06-15', isSpecialCustomerProfit: true, editingSaleId: saleId,
    });
  });
});

describe('loadSaleForEdit', () => {
  let sale: Sale & { id: number };
  beforeEach(async () => {
    const clientId = await addClient(database);
    const a = await addProduct(database);
    sale = await storedSale(await writeSale(draft([line(a)], { clientId, paymentMethod: 'MOBILE_MONEY', paymentRef: 'MP9' }), shiftId, database));
  });

  it('replaces an empty cart without a question', async () => {
    const loaded = await loadSaleForEdit(sale, false, database);
    expect(ask).not.toHaveBeenCalled();
    expect(loaded?.fields).toMatchObject({ clientId: 1, paymentMethod: 'MOBILE_MONEY', paymentRef: 'MP9', editingSaleId: sale.id });
  });

  it.each([
    [true, true],
    [false, false],
  ])('asks before replacing a filled cart; answered %s it loads: %s', async (answer, loads) => {
    ask.mockResolvedValueOnce(answer);
    const loaded = await loadSaleForEdit(sale, true, database);
    expect(ask).toHaveBeenCalledWith(REPLACE_CART_QUESTION);
    expect(loaded !== undefined).toBe(loads);
  });

  it('refuses, before any question, a partly settled sale on credit whose client was deleted', async () => {
    const clientId = await addClient(database, 'Hery');
    const a = await addProduct(database, { sellPrice: 1001, currentStock: 5 });
    const credit = await storedSale(await writeSale(draft([line(a)], { clientId, isCredit: true, vatRate: 20 }), shiftId, database));
    const [debt] = await database.credits.where('contactId').equals(clientId).toArray();
    const request = { contactName: 'Hery', amountText: '500.5', nextDueDay: '', reason: '', withAccounting: false, place: 'credits-screen' as const };
    expect(await settleDebts({ ...request, credits: [debt] }, database)).toBe('settled');
    expect(await loadSaleForEdit(credit, false, database)).toBeDefined();

    await database.contacts.delete(clientId);
    expect(await loadSaleForEdit(credit, true, database)).toBeUndefined();
    expect(ask).not.toHaveBeenCalled();
    expect(showMessage).toHaveBeenCalledWith(clientOfSaleGone(500.5));
  });

  it('shows a failure to read and loads nothing', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    database.close();
    expect(await loadSaleForEdit(sale, false, database)).toBeUndefined();
    expect(showMessage).toHaveBeenCalledWith(LOAD_FAILED_MESSAGE);
  });
});
