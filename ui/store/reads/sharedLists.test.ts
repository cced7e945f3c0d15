import { beforeEach, describe, expect, it } from 'vitest';
import { ShopDatabase } from '../db';
import { sharedReadsOf, type SharedReads } from './sharedReads';
import type { StoredRow } from './changeFeed';
import type { FinancialTransaction } from '../types';

// A commit changes in place the shared lists that no one was handed, and copies those a screen
// holds: a list once handed out must never change, whatever the writes after it.

const day = (n: number) => new Date(Date.UTC(2026, 4, n));
const entry = (date: unknown, amount: number): FinancialTransaction =>
  ({ date, type: 'RECETTE', amount, category: 'VENTE', description: '', shiftId: 1 }) as FinancialTransaction;

let serial = 0;
let database: ShopDatabase;
let reads: SharedReads;
beforeEach(async () => {
  serial += 1;
  database = new ShopDatabase({ name: `shared-lists-test-${serial}` });
  await database.financialTransactions.bulkAdd([entry(day(3), 1), entry(day(1), 2), entry(undefined, 3), entry(day(2), 4), entry(day(5), 5)]);
  reads = sharedReadsOf(database);
});

type Reader = () => readonly StoredRow[] | undefined;
const READERS: Array<[string, (reads: SharedReads) => { subscribe: (listener: () => void) => () => void; read: Reader }]> = [
  ['the table in ascending id', (r) => ({ subscribe: r.table('financialTransactions').subscribe, read: () => r.table('financialTransactions').getState().value })],
  ['the index order', (r) => ({ subscribe: r.view('financialTransactions', 'date').subscribe, read: () => r.view('financialTransactions', 'date').getState('asc').value })],
  ['the index order read backwards', (r) => ({ subscribe: r.view('financialTransactions', 'date').subscribe, read: () => r.view('financialTransactions', 'date').getState('desc').value })],
  ['the records the index leaves out', (r) => ({ subscribe: r.view('financialTransactions', 'date').subscribe, read: () => r.view('financialTransactions', 'date').getUnindexedState().value })],
];

// Each kind of change, at each end of the lists and inside them.
const WRITES: Array<[string, (db: ShopDatabase) => Promise<unknown>]> = [
  ['the newest record added', (db) => db.financialTransactions.add(entry(day(9), 6))],
  ['the oldest record added', (db) => db.financialTransactions.add(entry(day(0), 7))],
  ['an undated record added', (db) => db.financialTransactions.add(entry(undefined, 8))],
  ['a record moved in the order', (db) => db.financialTransactions.update(2, { date: day(4) })],
  ['a record losing its date', (db) => db.financialTransactions.update(4, { date: undefined })],
  ['a record removed', (db) => db.financialTransactions.delete(1)],
  ['an undated record removed', (db) => db.financialTransactions.delete(3)],
];

async function fresh(name: string): Promise<StoredRow[]> {
  const all = (await database.financialTransactions.toArray()) as unknown as StoredRow[];
  const dated = (await database.financialTransactions.orderBy('date').toArray()) as unknown as StoredRow[];
  const ids = new Set(dated.map((row) => row.id));
  if (name === 'the table in ascending id') return all;
  if (name === 'the index order') return dated;
  if (name === 'the index order read backwards') return dated.reverse();
  return all.filter((row) => !ids.has(row.id));
}

describe('shared lists at each commit', () => {
  it.each(READERS)('leave %s as handed out, and show every write in the next one', async (name, readerOf) => {
    const { subscribe, read } = readerOf(reads);
    const stop = subscribe(() => undefined);
    await reads.table('financialTransactions').preload();
    for (const [, write] of WRITES) {
      const handed = read()!;
      const seen = [...handed];
      // The first write goes to a copy of the list held; the second to that copy, in place, as no
      // one holds it yet.
      await write(database);
      await write(database);
      expect(handed).toEqual(seen);
      expect(read()).toEqual(await fresh(name));
    }
    stop();
  });

  it('cut a range of the index order after writes that moved records in the lists no one holds', async () => {
    const view = reads.view('financialTransactions', 'date');
    await reads.table('financialTransactions').preload();
    await view.prepare();
    const range = reads.range({ table: 'financialTransactions', field: 'date', lower: day(2), upper: day(9), direction: 'desc', limit: undefined });
    const stop = range.subscribe(() => undefined);
    const amounts = () => range.getState().value?.map((row) => row.amount);
    expect(amounts()).toEqual([5, 1, 4]);
    await database.financialTransactions.add(entry(day(4), 6));
    await database.financialTransactions.delete(1);
    expect(amounts()).toEqual([5, 6, 4]);
    stop();
  });
});
