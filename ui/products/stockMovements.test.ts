import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { Product, ShopDatabase } from '../store';
import { applySaleStockLine, STOCK_TABLES } from './stockMovements';
import { freshDatabase, storedProduct } from './testDatabase';

let database: ShopDatabase;
beforeEach(() => {
  database = freshDatabase();
});
afterEach(async () => {
  await database.delete();
});

describe('applySaleStockLine', () => {
  const posted = new Date('2026-05-30T10:15:00.000Z');

  it.each([
    ['OUT', 10, 8],
    ['ADJUST', 10, 12],
  ] as const)('%s of 2 on %d leaves %d, with a movement without sale price', async (type, stock, expected) => {
    const product = await storedProduct(database, { currentStock: stock });
    const result = await applySaleStockLine(database, product, {
      type, quantity: 2, date: posted, costPriceAtTime: 900, comment: 'Vente #7',
    });
    expect(result).toEqual({ previousStock: stock, newStock: expected });
    const stored = (await database.products.get(product.id)) as Product;
    expect(stored).toMatchObject({ currentStock: expected, lastUpdated: posted, buyPrice: product.buyPrice });
    const [movement] = await database.stockMovements.toArray();
    expect(movement).toEqual({
      id: 1, productId: product.id, date: posted, quantityAdded: 2, type,
      previousStock: stock, newStock: expected, costPriceAtTime: 900, comment: 'Vente #7',
    });
  });

  it('joins the caller\'s transaction, so a later failure there undoes the stock change too', async () => {
    const product = await storedProduct(database, { currentStock: 10 });
    const sale = database.transaction('rw', [...STOCK_TABLES, 'sales'], async () => {
      await applySaleStockLine(database, product, {
        type: 'OUT', quantity: 3, date: posted, costPriceAtTime: 900, comment: 'Vente #1',
      });
      throw new Error('Stock insuffisant pour Savon. Stock disponible: 0');
    });
    await expect(sale).rejects.toThrow('Stock insuffisant');
    expect((await database.products.get(product.id))!.currentStock).toBe(10);
    expect(await database.stockMovements.count()).toBe(0);
  });
});
