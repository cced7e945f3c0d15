import Dexie from 'dexie';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DB_NAME } from './constants';
import { SCHEMA_VERSIONS, ShopDatabase, TABLE_NAMES, type TableName, type UpgradeStep } from './db';
import { createRawDatabase, readRawDatabase } from './testing';

const schemaOf = (version: number) => SCHEMA_VERSIONS.find((entry) => entry.version === version)!.stores;

const DAY = new Date(Date.UTC(2024, 4, 31));
const LAST_UPDATED = new Date(Date.UTC(2024, 0, 15, 9, 30));
const PAYMENT = { amount: 300, paymentDate: DAY };

// What an older program left behind, edge cases included.
const OLD_RECORDS: Partial<Record<TableName, object[]>> = {
  credits: [
    { id: 1, contactId: 1, type: 'CREDIT_CLIENT', amount: 1000, status: 'OPEN', date: DAY, description: '' },
    {
      id: 2, contactId: 1, type: 'CREDIT_CLIENT', amount: 0, originalAmount: 800, remainingAmount: 0,
      status: 'PAID', paymentHistory: [PAYMENT], date: DAY, description: '',
    },
    { id: 3, contactId: 2, type: 'CREDIT_FOURNISSEUR', amount: 400, status: 'paid', date: DAY, description: '' },
    { id: 4, contactId: 2, remainingAmount: null, paymentHistory: 0, status: 'PARTIAL', date: DAY },
    { id: 5, contactId: 2, amount: '-250', status: 'PENDING', paymentHistory: [], date: DAY },
  ],
  sales: [
    { id: 1, date: DAY, totalAmount: 10, shiftId: 1 },
    { id: 2, date: DAY, totalAmount: 20, shiftId: 1, isSpecialCustomerProfit: true },
    { id: 3, date: DAY, totalAmount: 30, shiftId: 1, isSpecialCustomerProfit: null },
  ],
  products: [
    { id: 1, name: 'Crème', currentStock: 4, lastUpdated: LAST_UPDATED },
    { id: 2, name: 'Savon', currentStock: 9 },
    { id: 3, name: 'Lait', currentStock: 1, entryDate: DAY, lastUpdated: LAST_UPDATED },
    { id: 4, name: 'Gel', currentStock: 2, entryDate: '', lastUpdated: LAST_UPDATED },
  ],
  manualInventories: [
    { id: 1, date: DAY, title: 'Ancien' },
    { id: 2, date: DAY, title: 'Vide', items: [], createdAt: LAST_UPDATED },
    {
      id: 3, date: DAY, title: 'Plein', createdAt: LAST_UPDATED,
      items: [{ productName: 'Crème', theoreticalQuantity: 3, countedQuantity: 2, observation: '' }],
    },
  ],
};

let opened: Dexie | undefined;
afterEach(async () => {
  opened?.close();
  opened = undefined;
  await Dexie.delete(DB_NAME);
});

function open(options: ConstructorParameters<typeof ShopDatabase>[0] = {}): ShopDatabase {
  const database = new ShopDatabase(options);
  opened = database;
  return database;
}

describe('a first start', () => {
  it('creates the database at version 9 with eleven empty tables and runs no step', async () => {
    await Dexie.delete(DB_NAME);
    const step = vi.fn(async () => undefined);
    const database = open({ upgradeSteps: { 6: step, 7: step, 8: step, 9: step } });
    await database.open();
    expect(database.verno).toBe(9);
    expect(step).not.toHaveBeenCalled();
    database.close();
    const raw = await readRawDatabase(DB_NAME);
    expect(raw.version).toBe(90);
    expect(Object.keys(raw.records).sort()).toEqual([...TABLE_NAMES].sort());
    expect(Object.values(raw.records).every((records) => records.length === 0)).toBe(true);
    expect(raw.indexes.products).toEqual(['buyPrice', 'currentStock', 'entryDate', 'name', 'sellPrice']);
    expect(raw.indexes.sales).toEqual(['customerId', 'date', 'isSpecialCustomerProfit', 'shiftId']);
  });
});

describe('opening a version-5 database', () => {
  async function upgradeFromFive() {
    await createRawDatabase(DB_NAME, 50, schemaOf(5), OLD_RECORDS);
    const before = Date.now();
    const database = open();
    await database.open();
    return { database, before, after: Date.now() };
  }

  it('brings it to version 9 with the new indexes', async () => {
    const { database } = await upgradeFromFive();
    expect(database.verno).toBe(9);
    expect(await database.products.orderBy('currentStock').primaryKeys()).toEqual([3, 4, 1, 2]);
    database.close();
    const raw = await readRawDatabase(DB_NAME);
    expect(raw.version).toBe(90);
    expect(raw.indexes.sales).toContain('isSpecialCustomerProfit');
  });

  it('completes the debts without touching amounts that are there', async () => {
    const { database } = await upgradeFromFive();
    const credits = await database.credits.toArray();
    expect(credits[0]).toMatchObject({ remainingAmount: 1000, originalAmount: 1000, paymentHistory: [], status: 'PENDING' });
    expect(credits[1]).toMatchObject({ remainingAmount: 0, originalAmount: 800, paymentHistory: [PAYMENT], status: 'PAID' });
    expect(credits[2]).toMatchObject({ remainingAmount: 400, originalAmount: 400, status: 'PENDING' });
    // No amount to copy: the fields stay absent rather than holding undefined.
    expect(credits[3]).toMatchObject({ paymentHistory: [], status: 'PARTIAL' });
    expect('remainingAmount' in credits[3]).toBe(false);
    expect('originalAmount' in credits[3]).toBe(false);
    // Values are neither clamped nor converted.
    expect(credits[4]).toMatchObject({ amount: '-250', remainingAmount: '-250', originalAmount: '-250' });
  });

  it('marks the sales as ordinary where the flag is missing', async () => {
    const { database } = await upgradeFromFive();
    const flags = (await database.sales.toArray()).map((sale) => sale.isSpecialCustomerProfit);
    expect(flags).toEqual([false, true, false]);
  });

  it('gives products an entry date from lastUpdated or from the moment of the upgrade', async () => {
    const { database, before, after } = await upgradeFromFive();
    const [fromLastUpdated, fromNow, kept, fromEmptyText] = await database.products.toArray();
    expect(fromLastUpdated.entryDate).toEqual(LAST_UPDATED);
    expect(fromNow.entryDate).toBeInstanceOf(Date);
    expect(fromNow.entryDate.getTime()).toBeGreaterThanOrEqual(before);
    expect(fromNow.entryDate.getTime()).toBeLessThanOrEqual(after);
    expect(kept.entryDate).toEqual(DAY);
    expect(fromEmptyText.entryDate).toEqual(LAST_UPDATED);
  });

  it('completes the manual inventories and keeps the lines that are there', async () => {
    const { database, before, after } = await upgradeFromFive();
    const [old, empty, full] = await database.manualInventories.toArray();
    expect(old.items).toEqual([]);
    expect(old.createdAt.getTime()).toBeGreaterThanOrEqual(before);
    expect(old.createdAt.getTime()).toBeLessThanOrEqual(after);
    expect(empty).toMatchObject({ items: [], createdAt: LAST_UPDATED });
    expect(full.items).toHaveLength(1);
  });
});

describe('opening a version-8 database', () => {
  it('runs only the version-9 step', async () => {
    await createRawDatabase(DB_NAME, 80, schemaOf(8), {
      credits: [{ id: 1, contactId: 1, amount: 1000, status: 'OPEN', date: DAY }],
      sales: [{ id: 1, date: DAY, totalAmount: 10, shiftId: 1 }],
      products: [{ id: 1, name: 'Savon', currentStock: 9 }],
      manualInventories: [
        { id: 1, date: DAY, title: 'Vide', items: [], createdAt: LAST_UPDATED },
        { id: 2, date: DAY, title: 'Sans lignes', items: null },
      ],
    });
    const database = open();
    const credit = (await database.credits.get(1)) as object;
    expect(credit).not.toHaveProperty('remainingAmount');
    expect(credit).toMatchObject({ status: 'OPEN' });
    expect(await database.sales.get(1)).not.toHaveProperty('isSpecialCustomerProfit');
    expect(await database.products.get(1)).not.toHaveProperty('entryDate');
    const [empty, withoutLines] = await database.manualInventories.toArray();
    expect(empty).toMatchObject({ items: [], createdAt: LAST_UPDATED });
    expect(withoutLines.items).toEqual([]);
    expect(withoutLines.createdAt).toBeInstanceOf(Date);
  });
});

describe('a failing upgrade step', () => {
  it.each<[string, UpgradeStep]>([
    ['throws at once', async () => { throw new Error('étape en échec'); }],
    ['fails after writing', async (tx) => {
      await tx.table('sales').toCollection().modify((sale: Record<string, unknown>) => { sale.totalAmount = -1; });
      throw new Error('étape en échec');
    }],
  ])('leaves the version and the content as they were when it %s', async (_label, failing) => {
    await createRawDatabase(DB_NAME, 50, schemaOf(5), OLD_RECORDS);
    const before = await readRawDatabase(DB_NAME);
    const database = open({ upgradeSteps: { 7: failing } });
    await expect(database.open()).rejects.toThrow();
    await expect(database.products.count()).rejects.toThrow();
    database.close();
    const after = await readRawDatabase(DB_NAME);
    expect(after.version).toBe(50);
    expect(after.indexes).toEqual(before.indexes);
    // The version-6 step ran first in the same upgrade: its writes are undone too.
    expect(after.records).toEqual(before.records);
  });
});
