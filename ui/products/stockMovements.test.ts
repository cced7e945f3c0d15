import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { Product, ShopDatabase } from '../store';
import { applySaleStockLines, STOCK_TABLES, type SaleStockLine } from './stockMovements';
import { freshDatabase, storedProduct } from './testDatabase';

let database: ShopDatabase;
beforeEach(() => {
  database = freshDatabase();
});
afterEach(async () => {
  await database.delete();
});

const shortOfStock = (name: string, stock: number) => `Stock insuffisant pour ${name}. Stock disponible: ${stock}`;

describe('applySaleStockLines', () => {
  const posted = new Date('2026-05-30T10:15:00.000Z');
  const saleLine = (productId: number, fields: Partial<SaleStockLine> = {}): SaleStockLine => ({
    productId, type: 'OUT', quantity: 2, cost: () => 900, comment: 'Vente #7', ...fields,
  });

  it.each([
    ['OUT', 10, 8],
    ['ADJUST', 10, 12],
  ] as const)('%s of 2 on %d leaves %d, with a movement without sale price', async (type, stock, expected) => {
    const product = await storedProduct(database, { currentStock: stock });
    await applySaleStockLines(database, [saleLine(product.id, { type })], posted, shortOfStock);
    const stored = (await database.products.get(product.id)) as Product;
    expect(stored).toMatchObject({ currentStock: expected, lastUpdated: posted, buyPrice: product.buyPrice });
    const [movement] = await database.stockMovements.toArray();
    expect(movement).toEqual({
      id: 1, productId: product.id, date: posted, quantityAdded: 2, type,
      previousStock: stock, newStock: expected, costPriceAtTime: 900, comment: 'Vente #7',
    });
  });

  it('lets each line see what the earlier ones left, and refuses a line short of stock with nothing written', async () => {
    const product = await storedProduct(database, { name: 'Savon', currentStock: 3 });
    await applySaleStockLines(database, [saleLine(product.id, { type: 'ADJUST' }), saleLine(product.id, { quantity: 4 })], posted, shortOfStock);
    expect((await database.stockMovements.toArray()).map((movement) => [movement.previousStock, movement.newStock])).toEqual([
      [3, 5],
      [5, 1],
    ]);
    const lines = [saleLine(product.id, { quantity: 1 }), saleLine(product.id, { quantity: 1 })];
    await expect(applySaleStockLines(database, lines, posted, shortOfStock)).rejects.toThrow('Stock insuffisant pour Savon. Stock disponible: 0');
    expect((await database.products.get(product.id))!.currentStock).toBe(1);
    expect(await database.stockMovements.count()).toBe(2);
  });

  it('joins the caller\'s transaction, so a later failure there undoes the stock change too', async () => {
    const product = await storedProduct(database, { currentStock: 10 });
    const sale = database.transaction('rw', [...STOCK_TABLES, 'sales'], async () => {
      await applySaleStockLines(database, [saleLine(product.id, { quantity: 3, comment: 'Vente #1' })], posted, shortOfStock);
      throw new Error('Stock insuffisant pour Savon. Stock disponible: 0');
    });
    await expect(sale).rejects.toThrow('Stock insuffisant');
    expect((await database.products.get(product.id))!.currentStock).toBe(10);
    expect(await database.stockMovements.count()).toBe(0);
  });
});
