import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ShopDatabase, writeTransaction } from '../store';
import { freshDatabase } from '../store/testing';
import { BACKUP_TABLES } from './format/constants';
import { exportBackup } from './exportBackup';
import { restoreBackup } from './restoreBackup';
import { backupFileText, buildShopRecords, type ShopRecords } from './shopFixture';

let database: ShopDatabase;
beforeEach(async () => {
  database = await freshDatabase(undefined, { name: 'backup-file-test' });
});
afterEach(() => database.close());

async function fill(records: Partial<ShopRecords>): Promise<void> {
  await writeTransaction(BACKUP_TABLES, async () => {
    for (const [table, rows] of Object.entries(records)) await database.table(table).bulkAdd(rows);
  }, database);
}

async function everything(target = database): Promise<Record<string, unknown[]>> {
  return Object.fromEntries(await Promise.all(BACKUP_TABLES.map(async (name) => [name, await target.table(name).toArray()])));
}

describe('the backup file', () => {
  it('of an empty database holds eleven empty lists in order, two spaces a level, no final line break', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2024-05-31T11:05:07.123Z'));
    const text = backupFileText(await exportBackup(database));
    vi.useRealTimers();
    const tables = BACKUP_TABLES.map((name, index) => `    "${name}": []${index < BACKUP_TABLES.length - 1 ? ',' : ''}`);
    expect(text).toBe(
      ['{', '  "appCode": "VELORANE",', '  "backupVersion": 1,', '  "exportedAt": "2024-05-31T11:05:07.123Z",', '  "tables": {', ...tables, '  }', '}'].join('\n'),
    );
  });

  it('writes dates in UTC with milliseconds, omits absent fields, writes not-a-number as null and accents as they are', async () => {
    await database.products.add({
      name: 'Crème éclat', buyPrice: Number.NaN, sellPrice: Infinity, currentStock: 1, unit: 'PIÈCE',
      entryDate: new Date(Date.UTC(2024, 4, 31)), lastUpdated: new Date(Number.NaN),
    });
    await database.credits.add({
      contactId: 1, type: 'CREDIT_CLIENT', amount: 500, originalAmount: 500, date: new Date(Date.UTC(2024, 4, 31, 8)),
      status: 'PENDING', description: 'Vente à dette #1',
    });
    const parsed = JSON.parse(backupFileText(await exportBackup(database)));
    expect(parsed.tables.products).toEqual([{
      id: 1, name: 'Crème éclat', buyPrice: null, sellPrice: null, currentStock: 1, unit: 'PIÈCE',
      entryDate: '2024-05-31T00:00:00.000Z', lastUpdated: null,
    }]);
    expect(Object.keys(parsed.tables.credits[0])).not.toContain('remainingAmount');
    expect(Object.keys(parsed.tables.credits[0])).not.toContain('paymentHistory');
    expect(backupFileText(await exportBackup(database))).toContain('"name": "Crème éclat"');
  });

  it('is one consistent picture: a write spanning early and late tables lands wholly before or after', async () => {
    await fill(buildShopRecords(400));
    const exporting = exportBackup(database);
    const writing = writeTransaction(['products', 'financialTransactions'], async () => {
      await database.products.update(1, { currentStock: 999 });
      await database.financialTransactions.add({ date: new Date(), type: 'RECETTE', amount: 1, category: 'VENTE', description: 'x', shiftId: 1 });
    }, database);
    const [backup] = await Promise.all([exporting, writing]);
    const stockChanged = (backup.tables.products[0] as { currentStock: number }).currentStock === 999;
    const entryAdded = backup.tables.financialTransactions.some((row) => row.description === 'x');
    expect(stockChanged).toBe(entryAdded);
  });
});

describe('export then restore', () => {
  it('brings every record of every table back as it was, ids kept, and new ids come above them', async () => {
    const shop = buildShopRecords(3_000);
    await fill(shop);
    const before = await everything();
    const text = backupFileText(await exportBackup(database));

    // Something else in the meantime, with higher ids than the file's, then the restore.
    await database.sales.bulkAdd(Array.from({ length: 5 }, () => ({ ...(shop.sales[0] as object), id: undefined })) as never);
    const highestSale = (await database.sales.toCollection().last())!.id!;
    await restoreBackup(JSON.parse(text), database);

    // The one documented difference: a debt no settlement has reached gets what remains and an
    // empty history written out, which its readers already took as its amount and no payment.
    const credits = before.credits.map((credit) => ({ remainingAmount: (credit as { amount: number }).amount, paymentHistory: [], ...(credit as object) }));
    expect(await everything()).toStrictEqual({ ...before, credits });
    const newSale = await database.sales.add({ ...(shop.sales[0] as object), id: undefined } as never);
    expect(newSale).toBe(highestSale + 1);
    expect(await database.personnel.add({ firstName: 'A', lastName: 'B', poste: 'Autre', address: 'C', createdAt: new Date() }))
      .toBe(shop.personnel.length + 1);
  }, 30_000);

  it('restores into a database whose counters are below the file’s ids, raising them past', async () => {
    await database.contacts.bulkAdd([{ id: 40, name: 'x', type: 'CLIENT', balance: 0 }]);
    const content = JSON.parse(backupFileText(await exportBackup(database)));
    const other = await freshDatabase(undefined, { name: 'backup-file-test-other' });
    try {
      await restoreBackup(content, other);
      expect(await other.contacts.add({ name: 'y', type: 'CLIENT', balance: 0 })).toBe(41);
    } finally {
      other.close();
    }
  });
});

describe('restoreBackup', () => {
  const file = (tables: object) => ({ appCode: 'VELORANE', backupVersion: 1, tables });

  it('empties every table for an empty tables member, and a table the file lacks', async () => {
    await fill(buildShopRecords(50));
    await restoreBackup(file({ personnel: [{ id: 3, firstName: 'A', lastName: 'B', poste: 'Autre', address: 'C' }] }), database);
    const after = await everything();
    expect(after.personnel).toHaveLength(1);
    expect(Object.values(after).flat()).toHaveLength(1);
    await restoreBackup(file({}), database);
    expect(Object.values(await everything()).flat()).toHaveLength(0);
  });

  it.each([
    ['a row whose id is true, refused by the store', file({ contacts: [{ id: 1, name: 'a' }], shifts: [{ id: true }] })],
    ['an id past the exact integers, which would leave the table unable to take a new record', file({ sales: [{ id: 2 ** 60 }] })],
  ])('leaves every table exactly as it was for %s', async (_, content) => {
    await fill(buildShopRecords(50));
    const before = await everything();
    await expect(restoreBackup(content, database)).rejects.toThrow();
    expect(await everything()).toStrictEqual(before);
  });

  it('gives a row without id a new one, above the restored ones', async () => {
    await restoreBackup(file({ contacts: [{ id: 9, name: 'neuf' }, { name: 'sans id' }] }), database);
    expect((await database.contacts.toArray()).map((contact) => [contact.id, contact.name])).toEqual([[9, 'neuf'], [10, 'sans id']]);
  });
});
