// The stock value at the end of a past day, on a real store filled by the program's own entry,
// sale and correction, with the clock in the shop's zone (UTC+3). A day picked in a date field is
// stored at 00:00 UTC, before that day's sales: entries and corrections are dated earlier than
// sales written before them.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation } from '../bridge/messages';
import { saveProductEdit, type ProductEditValues } from '../products/productEdit';
import { saveProductEntry, type ProductEntryValues } from '../products/productEntry';
import { writeSale } from '../sales/posting';
import { draft, line, openShift, salesDatabase, type StoredProduct } from '../sales/testShop';
import { todayIsoDate, type ShopDatabase } from '../store';
import { useTimeZone } from '../store/formatters.cases';
import { laterMovementsRange, stockValueAt } from './stockValue';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));

useTimeZone('Indian/Antananarivo');

let database: ShopDatabase;
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.mocked(askConfirmation).mockResolvedValue(true);
  database = salesDatabase();
});
afterEach(async () => {
  vi.useRealTimers();
  await database.delete();
});

/** Local time in Madagascar, «2026-03-02T10:00». */
const setLocalTime = (local: string) => vi.setSystemTime(new Date(`${local}:00.000+03:00`));

async function enter(name: string, quantity: number, buyPrice: number, entryDay = todayIsoDate()): Promise<StoredProduct> {
  const values: ProductEntryValues = {
    entryDay, name, unit: 'PIÈCE', unitLabel: '', quantity: String(quantity), buyPrice: String(buyPrice), sellPrice: String(buyPrice * 2),
  };
  expect(await saveProductEntry(values, await database.products.toArray(), database)).toBe(true);
  return (await database.products.where('name').equals(name).first()) as StoredProduct;
}

async function correct(productId: number, change: number): Promise<void> {
  const product = (await database.products.get(productId)) as StoredProduct;
  const values: ProductEditValues = {
    day: todayIsoDate(), change: String(change), name: product.name,
    buyPrice: String(product.buyPrice), sellPrice: String(product.sellPrice), unit: product.unit, unitLabel: '',
  };
  expect(await saveProductEdit(product, values, await database.products.toArray(), database)).toEqual({ saved: true });
}

async function sell(productId: number, quantity: number, shiftId: number): Promise<void> {
  const product = (await database.products.get(productId)) as StoredProduct;
  await writeSale(draft([line(product, quantity)]), shiftId, database);
}

/** The dashboard's figure: the store's products and the movements it reads for that end day. */
async function valueAtEndOf(day: string): Promise<number> {
  const range = laterMovementsRange(day)!;
  const later = await database.stockMovements.where('date').between(range.lower, range.upper, true, true).toArray();
  return stockValueAt(day, await database.products.toArray(), later);
}

describe('the stock value at the end of a past day', () => {
  it('undoes a correction dated before the sales it was counted after (10 000, not 8 000)', async () => {
    setLocalTime('2026-03-01T09:00');
    const creme = await enter('Crème', 10, 1000);
    setLocalTime('2026-03-02T10:00');
    const shiftId = await openShift(database);
    await sell(creme.id, 2, shiftId);
    // At noon a count finds 5; the correction takes the date field's default, 00:00 UTC of the 2nd.
    setLocalTime('2026-03-02T12:00');
    await correct(creme.id, -3);

    expect((await database.products.get(creme.id))?.currentStock).toBe(5);
    expect(await valueAtEndOf('2026-03-01')).toBe(10_000);
    expect(await valueAtEndOf('2026-03-02')).toBe(5_000);
    expect(await valueAtEndOf('2026-02-28')).toBe(0);
  });

  it('gives nothing for a product entered dated tomorrow and sold today (0, not 1.86)', async () => {
    setLocalTime('2026-03-02T10:00');
    const shiftId = await openShift(database);
    const savon = await enter('Savon', 6, 0.62, '2026-03-03');
    await sell(savon.id, 3, shiftId);

    expect(await valueAtEndOf('2026-03-01')).toBe(0);
    // Dated as they are, the sale (today) comes before the entry (tomorrow): −3 at the end of
    // today counts as none, and 3 are left from tomorrow on.
    expect(await valueAtEndOf('2026-03-02')).toBe(0);
    expect(await valueAtEndOf('2026-03-03')).toBeCloseTo(1.86, 10);
  });
});
