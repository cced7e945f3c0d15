// Files that a person or another program could have made, restored into the real store: ids kept
// as texts, ids at the end of what the store can count, and dates written in other forms.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation } from '../bridge/messages';
import { ShopDatabase } from '../store';
import { freshDatabase } from '../store/testing';
import { restoreParsedBackup } from './backupActions';
import { BACKUP_TABLES, type BackupTableName } from './format/constants';
import { releaseReloadHold } from './reloadHold';
import { HIGHEST_RESTORED_ID, restoreBackup } from './restoreBackup';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));
vi.mock('../bridge/shell', () => ({ reloadApplication: vi.fn(), isDesktopShell: () => false }));
const ask = vi.mocked(askConfirmation);

let database: ShopDatabase;
beforeEach(async () => {
  database = await freshDatabase(undefined, { name: 'restore-cases-test' });
  await database.personnel.add({ firstName: 'Avant', lastName: 'Restauration', poste: 'Vendeur', address: 'Ivato', createdAt: new Date() });
  ask.mockReset().mockResolvedValue(true);
});
afterEach(() => {
  database.close();
  releaseReloadHold();
});

const file = (tables: Partial<Record<BackupTableName, object[]>>) => ({ appCode: 'VELORANE', backupVersion: 1, tables });

async function everything(): Promise<Record<string, unknown[]>> {
  return Object.fromEntries(await Promise.all(BACKUP_TABLES.map(async (name) => [name, await database.table(name).toArray()])));
}

describe('ids kept as texts', () => {
  // Numbers written as texts, texts that are no number, and both against numeric ids.
  const TABLES = {
    products: [{ id: '7', name: 'Crème' }, { id: 'abc', name: 'Savon' }, { id: 9, name: 'Gel' }],
    stockMovements: [{ id: '1', productId: '7' }, { id: 2, productId: 'abc' }, { id: 3, productId: ' 9 ' }],
    contacts: [{ id: '4', name: 'Rabe', type: 'CLIENT' }, { id: 'c-x', name: 'Rakoto', type: 'CLIENT' }],
    shifts: [{ id: '2', status: 'FERME' }],
    sales: [{ id: '3', customerId: '4', shiftId: '2' }, { id: 5, customerId: 'c-x', shiftId: 2 }],
    saleItems: [{ id: 1, saleId: '3', productId: '7' }, { id: 2, saleId: 5, productId: 'abc' }, { id: '3', saleId: 5, productId: 9 }],
    credits: [{ id: 1, contactId: 'c-x', amount: 10 }, { id: 2, contactId: 4, amount: 5 }],
    financialTransactions: [{ id: 1, referenceId: '3', referenceType: 'SALE', shiftId: '2' }, { id: 2, referenceId: 5, referenceType: 'SALE', shiftId: 2 }],
  };
  const LINKS: readonly [BackupTableName, string, BackupTableName][] = [
    ['stockMovements', 'productId', 'products'],
    ['sales', 'customerId', 'contacts'],
    ['sales', 'shiftId', 'shifts'],
    ['saleItems', 'saleId', 'sales'],
    ['saleItems', 'productId', 'products'],
    ['credits', 'contactId', 'contacts'],
    ['financialTransactions', 'referenceId', 'sales'],
    ['financialTransactions', 'shiftId', 'shifts'],
  ];

  it.each(LINKS)('%s.%s reaches its record of %s, both numbers or both texts', async (table, field, target) => {
    await restoreBackup(file(TABLES), database);
    const rows = (await database.table(table).toArray()) as Record<string, unknown>[];
    expect(rows).toHaveLength(TABLES[table as keyof typeof TABLES].length);
    for (const row of rows) {
      const linked = (await database.table(target).get(row[field] as never)) as { id: unknown } | undefined;
      expect(linked, `${table} ${String(row.id)}: ${field} ${JSON.stringify(row[field])}`).toBeDefined();
      expect(typeof linked!.id).toBe(typeof row[field]);
    }
  });

  it('stores a text id that reads as a number as that number, and new records come above it', async () => {
    await restoreBackup(file(TABLES), database);
    expect(await database.products.toCollection().primaryKeys()).toEqual([7, 9, 'abc']);
    expect(await database.products.add({ name: 'Nouveau' } as never)).toBe(10);
  });
});

describe('ids at the end of what the store counts', () => {
  it.each<[string, unknown, boolean]>([
    ['the highest id kept, with room above it', HIGHEST_RESTORED_ID, true],
    ['one above it', HIGHEST_RESTORED_ID + 1, false],
    ['the last exact integer, after which one record alone could be made', Number.MAX_SAFE_INTEGER, false],
    ['the same written as a text', String(Number.MAX_SAFE_INTEGER), false],
    ['a number past every exact integer', 2 ** 60, false],
  ])('%s: accepted %s', async (_case, id, accepted) => {
    const before = await everything();
    const content = file({ sales: [{ id, totalAmount: 1 }] });
    if (!accepted) {
      await expect(restoreParsedBackup(content, database)).rejects.toThrow('est trop grand');
      // Refused before the question: nothing was asked and nothing changed.
      expect(ask).not.toHaveBeenCalled();
      expect(await everything()).toStrictEqual(before);
      return;
    }
    await restoreParsedBackup(content, database);
    expect(ask).toHaveBeenCalledTimes(1);
    // Two new records in a row: the second is the one a table without room refuses.
    expect(await database.sales.add({ totalAmount: 2 } as never)).toBe(HIGHEST_RESTORED_ID + 1);
    expect(await database.sales.add({ totalAmount: 3 } as never)).toBe(HIGHEST_RESTORED_ID + 2);
  });
});

describe('dates written as texts', () => {
  const DAY_RANGE = [new Date(Date.UTC(2026, 11, 14)), new Date(Date.UTC(2026, 11, 15))] as const;

  it.each<[string, string, Date | string]>([
    ['ISO as the backup writes it', '2026-12-14T07:00:00.000Z', new Date(Date.UTC(2026, 11, 14, 7))],
    ['a space for the "T", local time', '2026-12-14 10:00', new Date(2026, 11, 14, 10)],
    ['the day first, as the screens write it', '14/12/2026 10:00', new Date(2026, 11, 14, 10)],
    ['a day alone', '2026-12-14', new Date(Date.UTC(2026, 11, 14))],
    ['a word', 'demain', 'demain'],
  ])('%s: «%s» comes back as %s, and the date index places it', async (_case, text, expected) => {
    await restoreBackup(file({
      sales: [{ id: 1, date: text, paymentDate: text }],
      credits: [{ id: 1, date: text, dueDate: text, paymentHistory: [{ amount: 1, paymentDate: text, nextDueDate: text }] }],
    }), database);
    const [sale] = await database.sales.toArray();
    const [credit] = await database.credits.toArray();
    expect([sale.date, sale.paymentDate, credit.date, credit.dueDate]).toEqual(Array(4).fill(expected));
    expect(credit.paymentHistory).toEqual([{ amount: 1, paymentDate: expected, nextDueDate: expected }]);
    // The dashboard and the sales history read the day's sales through the date index.
    const ofTheDay = await database.sales.where('date').between(DAY_RANGE[0], DAY_RANGE[1], true, false).count();
    expect(ofTheDay).toBe(expected instanceof Date ? 1 : 0);
  });
});
