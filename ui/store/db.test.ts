import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { DB_NAME } from './constants';
import { db, ShopDatabase } from './db';
import { updateRecord } from './records';
import { freshDatabase } from './testing';
import { writeTransaction } from './transaction';
import { ProductUnit, type Product, type Sale } from './types';

const DAY = new Date(Date.UTC(2024, 4, 31));
const product = (name: string, extra: Partial<Product> = {}): Product => ({
  name, buyPrice: 100, sellPrice: 150, currentStock: 10, unit: ProductUnit.UNIT,
  entryDate: DAY, lastUpdated: DAY, ...extra,
});
const sale = (date: unknown): Sale =>
  ({ date, totalAmount: 0, totalProfit: 0, isSpecialCustomerProfit: false, paymentMethod: 'ESPECE', isCredit: false, shiftId: 1 }) as Sale;

let database: ShopDatabase;
beforeEach(async () => {
  database = await freshDatabase();
});
afterEach(() => database.close());

describe('ids', () => {
  it('keep rising past deletes, clears and explicit ids, and restart only with a new database', async () => {
    expect(await database.products.bulkAdd([product('a'), product('b'), product('c')], { allKeys: true })).toEqual([1, 2, 3]);
    await database.products.delete(3);
    expect(await database.products.add(product('d'))).toBe(4);
    await database.products.clear();
    expect(await database.products.add(product('e'))).toBe(5);
    expect(await database.products.put(product('restored', { id: 100 }))).toBe(100);
    expect(await database.products.add(product('f'))).toBe(101);
    // A restored record with a lower id does not lower the counter.
    await database.products.put(product('old', { id: 50 }));
    expect(await database.products.add(product('g'))).toBe(102);
    await expect(database.products.add(product('taken', { id: 5 }))).rejects.toThrow(/Constraint/);

    database = await freshDatabase(database);
    expect(await database.products.add(product('first'))).toBe(1);
  });
});

describe('lists ordered by an indexed field', () => {
  beforeEach(async () => {
    const early = new Date(Date.UTC(2024, 0, 1));
    await database.sales.bulkAdd([
      sale(DAY), // 1
      sale(undefined), // 2
      sale(new Date(NaN)), // 3
      sale('2023-01-01'), // 4: a text sorts after every date
      sale(early), // 5
      sale(DAY), // 6: equal key, follows by id
      sale(null), // 7
      sale(1700000000000), // 8: a number sorts before every date
    ]);
  });

  it('hold only numbers, valid dates and texts, equal keys by ascending id', async () => {
    expect(await database.sales.orderBy('date').primaryKeys()).toEqual([8, 5, 1, 6, 4]);
  });

  it('in reverse are the exact reverse: texts first, equal keys by descending id', async () => {
    expect(await database.sales.orderBy('date').reverse().primaryKeys()).toEqual([4, 6, 1, 5, 8]);
    expect(await database.sales.orderBy('date').reverse().limit(2).primaryKeys()).toEqual([4, 6]);
  });

  it('sort texts by code unit, not by the locale', async () => {
    await database.products.bulkAdd([product('éclat'), product('abricot'), product('Zeste'), product('zinc')]);
    const names = (await database.products.orderBy('name').toArray()).map((row) => row.name);
    expect(names).toEqual(['Zeste', 'abricot', 'zinc', 'éclat']);
  });
});

type Update = (db: ShopDatabase, id: number, changes: Partial<Product>) => Promise<number>;
const UPDATES: [string, Update][] = [
  ['the table\'s update', (db, id, changes) => db.products.update(id, changes)],
  ['updateRecord', (db, id, changes) => updateRecord(db.products, id, changes)],
];

describe.each(UPDATES)('updates through %s', (_label, update) => {
  it('of a missing id change nothing and raise no error', async () => {
    await database.products.add(product('a'));
    await expect(update(database, 999, { name: 'fantôme' })).resolves.toBe(0);
    expect(await database.products.toArray()).toEqual([{ ...product('a'), id: 1 }]);
  });

  it('change only the given fields and remove a field given as absent', async () => {
    const id = await database.products.add(product('a', { unit: ProductUnit.OTHER, otherUnit: 'pot' }));
    await expect(update(database, id, { currentStock: 2.5, otherUnit: undefined })).resolves.toBe(1);
    const stored = await database.products.get(id);
    expect(stored).toEqual({ ...product('a', { unit: ProductUnit.OTHER }), id, currentStock: 2.5 });
    expect(stored).not.toHaveProperty('otherUnit');
  });

  it('join the caller\'s transaction and are undone with it', async () => {
    const id = await database.products.add(product('a'));
    const failing = writeTransaction(['products'], async () => {
      await update(database, id, { currentStock: 0 });
      expect((await database.products.get(id))?.currentStock).toBe(0);
      throw new Error('abandon');
    }, database);
    await expect(failing).rejects.toThrow('abandon');
    expect((await database.products.get(id))?.currentStock).toBe(10);
  });
});

describe('writeTransaction', () => {
  it('commits every table together and sees its own writes', async () => {
    const seen = await writeTransaction(['products', 'stockMovements'], async () => {
      const productId = await database.products.add(product('a'));
      await database.stockMovements.add({
        productId, date: DAY, quantityAdded: 10, type: 'IN', previousStock: 0, newStock: 10, costPriceAtTime: 100, comment: '',
      });
      return database.stockMovements.where('productId').equals(productId).count();
    }, database);
    expect(seen).toBe(1);
    expect(await database.products.count()).toBe(1);
  });

  it('undoes every write of every table when a step fails, and passes the error on', async () => {
    await database.products.add(product('a'));
    const failure = writeTransaction(['products', 'stockMovements', 'sales'], async () => {
      await database.products.update(1, { currentStock: 0 });
      await database.stockMovements.add({
        productId: 1, date: DAY, quantityAdded: 10, type: 'OUT', previousStock: 10, newStock: 0, costPriceAtTime: 100, comment: '',
      });
      await database.sales.add(sale(DAY));
      throw new Error('Stock insuffisant');
    }, database);
    await expect(failure).rejects.toThrow('Stock insuffisant');
    expect((await database.products.get(1))?.currentStock).toBe(10);
    expect(await database.stockMovements.count()).toBe(0);
    expect(await database.sales.count()).toBe(0);
  });

  it('refuses a table that it does not cover', async () => {
    const outside = writeTransaction(['products'], async () => {
      await database.products.add(product('a'));
      await database.sales.add(sale(DAY));
    }, database);
    await expect(outside).rejects.toThrow();
    expect(await database.products.count()).toBe(0);
  });
});

describe('the shared instance', () => {
  it('keeps its connection and its records when another connection asks to delete the database', async () => {
    database.close();
    await db.products.add(product('avant'));
    const outcome = await new Promise<string>((resolve) => {
      const request = indexedDB.deleteDatabase(DB_NAME);
      request.onblocked = () => resolve('blocked');
      request.onsuccess = () => resolve('deleted');
    });
    expect(outcome).toBe('blocked');
    expect(await db.products.count()).toBe(1);
    db.close({ disableAutoOpen: false });
  });
});
