import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation, showMessage } from '../bridge/messages';
import type { Shift, ShopDatabase } from '../store';
import { CLIENT_GONE } from './posting';
import {
  CONFIRM_SALE_QUESTION,
  CREDIT_CUSTOMER_MESSAGE,
  NO_SHIFT_MESSAGE,
  postSale,
  PRINT_AFTER_SALE_FAILED_MESSAGE,
  SALE_FAILED_MESSAGE,
  type InvoiceDocuments,
} from './postSale';
import type { SaleDraft } from './saleDraft';
import { addProduct, draft, line, openShift, salesDatabase, snapshot, type StoredProduct } from './testShop';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));
vi.mock('../documents', () => ({ printInvoice: vi.fn(), setDefaultInvoiceFormat: vi.fn() }));
const ask = vi.mocked(askConfirmation);
const message = vi.mocked(showMessage);

let database: ShopDatabase;
let shift: Shift;
let product: StoredProduct;
let documents: { printInvoice: ReturnType<typeof vi.fn>; setDefaultInvoiceFormat: ReturnType<typeof vi.fn> };
beforeEach(async () => {
  database = salesDatabase();
  shift = (await database.shifts.get(await openShift(database)))!;
  product = await addProduct(database, { currentStock: 3 });
  documents = { printInvoice: vi.fn().mockResolvedValue(undefined), setDefaultInvoiceFormat: vi.fn() };
  ask.mockResolvedValue(true);
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(async () => {
  await database.delete();
});

const post = (sale: SaleDraft, { open = true, remember = false } = {}) =>
  postSale(sale, open ? shift : undefined, { format: 'THERMAL', remember }, database, documents as InvoiceDocuments);

describe('postSale', () => {
  it.each([
    ['no open shift', () => post(draft([line(product)]), { open: false }), NO_SHIFT_MESSAGE],
    ['an empty cart', () => post(draft([])), undefined],
    ['credit without client nor walk-in name', () => post(draft([line(product)], { isCredit: true, walkInName: '  ' })), CREDIT_CUSTOMER_MESSAGE],
  ])('stops before the question with %s', async (_, run, shown) => {
    const before = await snapshot(database);
    expect(await run()).toEqual({ status: 'stopped' });
    expect(ask).not.toHaveBeenCalled();
    expect(message.mock.calls).toEqual(shown ? [[shown]] : []);
    expect(await snapshot(database)).toEqual(before);
  });

  it('writes nothing when the user answers no', async () => {
    ask.mockResolvedValueOnce(false);
    const before = await snapshot(database);
    expect(await post(draft([line(product)]))).toEqual({ status: 'stopped' });
    expect(ask).toHaveBeenCalledWith(CONFIRM_SALE_QUESTION);
    expect(await snapshot(database)).toEqual(before);
    expect(documents.printInvoice).not.toHaveBeenCalled();
  });

  it('posts, remembers the format when asked, then prints the sale in the chosen format', async () => {
    expect(await post(draft([line(product)]), { remember: true })).toEqual({ status: 'posted', saleId: 1 });
    expect(documents.setDefaultInvoiceFormat).toHaveBeenCalledWith('THERMAL');
    expect(documents.printInvoice).toHaveBeenCalledWith(1, 'THERMAL');
    expect(message).not.toHaveBeenCalled();
  });

  it('keeps the sale posted when the invoice fails, and says so', async () => {
    documents.printInvoice.mockRejectedValueOnce(new Error('écriture refusée'));
    expect(await post(draft([line(product)]))).toEqual({ status: 'posted', saleId: 1 });
    expect(documents.setDefaultInvoiceFormat).not.toHaveBeenCalled();
    expect(message).toHaveBeenCalledWith(PRINT_AFTER_SALE_FAILED_MESSAGE);
    expect(await database.sales.count()).toBe(1);
  });

  it.each([
    ['the generic message for a stock too low', () => draft([line(product, 2), line(product, 2)]), SALE_FAILED_MESSAGE],
    ['its own words for a refusal', () => draft([line(product)], { isCredit: true, clientId: 42 }), CLIENT_GONE],
  ])('shows %s and prints nothing', async (_, sale, shown) => {
    expect(await post(sale())).toEqual({ status: 'stopped' });
    expect(message.mock.calls).toEqual([[shown]]);
    expect(documents.printInvoice).not.toHaveBeenCalled();
    expect(await database.sales.count()).toBe(0);
  });
});
