import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { exportBackup } from '../../backup/exportBackup';
import { restoreBackup } from '../../backup/restoreBackup';
import { backupFileText, buildShopRecords } from '../../backup/shopFixture';
import { settleDebts } from '../../debts/settlement';
import { removeProductWithMovements } from '../../products/productDeletion';
import { postSale } from '../../sales/postSale';
import { EMPTY_SALE_FIELDS, type SaleFields } from '../../sales/saleDraft';
import { readSaleForEdit } from '../../sales/saleEdit';
import { ShopDatabase, TABLE_NAMES } from '../db';
import { updateRecord } from '../records';
import { preloadTables, useFirstRow, useIndexOrder, useIndexRange, useTableRows, useUnindexedRows, warmUpWhenPreloaded } from './reads';
import { sharedReadsOf } from './sharedReads';
import { BULK_WRITE_ROWS } from './changeFeed';
import { FIRST_READ_ROWS, LOAD_CHUNK_ROWS } from './tableSnapshot';
import { writeTransaction } from '../transaction';
import type { Credit, FinancialTransaction, Product, Sale, SaleItem, StockMovement } from '../types';

vi.mock('../../bridge/messages', () => ({ askConfirmation: vi.fn(async () => true), showMessage: vi.fn() }));

// Every screen's lists must equal what a fresh read of the store gives, after every kind of write
// the program makes, and never show a write that did not commit.

const day = (n: number) => new Date(Date.UTC(2026, 4, n));
const product = (name: string, stock: number): Product => ({
  name, buyPrice: 1000, sellPrice: 1500, currentStock: stock, unit: 'PIÈCE', entryDate: day(1), lastUpdated: day(1),
});
const movement = (productId: number, type: StockMovement['type'], date: Date, quantity: number, previous: number): StockMovement => ({
  productId, type, date, quantityAdded: quantity, previousStock: previous,
  newStock: type === 'OUT' ? previous - quantity : previous + quantity, costPriceAtTime: 1000, comment: type,
});
const entry = (date: unknown, amount: number, extra: Partial<FinancialTransaction> = {}): FinancialTransaction =>
  ({ date, type: 'RECETTE', amount, category: 'VENTE', description: '', shiftId: 1, ...extra }) as FinancialTransaction;

let serial = 0;
let database: ShopDatabase;
beforeEach(async () => {
  serial += 1;
  database = new ShopDatabase({ name: `reads-test-${serial}` });
  await writeTransaction([...TABLE_NAMES], async () => {
    await database.products.bulkAdd([product('Crème', 10), product('Savon', 4), product('Lait', 0)]);
    await database.stockMovements.bulkAdd([
      movement(1, 'IN', day(1), 10, 0), movement(2, 'IN', day(1), 4, 0), movement(3, 'IN', day(2), 2, 0),
      movement(3, 'OUT', day(3), 2, 2),
    ]);
    await database.contacts.bulkAdd([
      { name: 'Rasoa', type: 'CLIENT', phone: '', address: '', balance: 0 },
      { name: 'Grossiste', type: 'FOURNISSEUR', phone: '', address: '', balance: -5000 },
    ]);
    await database.credits.add({
      contactId: 2, type: 'CREDIT_FOURNISSEUR', amount: 5000, originalAmount: 5000, date: day(2), status: 'PENDING', description: 'Livraison',
    });
    await database.shifts.bulkAdd([
      { openDate: day(1), openBalance: 0, status: 'FERME', closeDate: day(1), closeBalance: 0 },
      { openDate: day(3), openBalance: 5000, status: 'OUVERT' },
    ]);
    // Entries whose date the index leaves out (none, invalid) or orders apart (a number, a text).
    await database.financialTransactions.bulkAdd([
      entry(day(3), 100), entry(undefined, 200), entry(new Date(NaN), 300), entry('2026-05-02', 400), entry(1_700_000_000_000, 500), entry(day(3), 600),
    ]);
    await database.config.add({ shopName: 'VELORANE', shopAddress: '', shopPhone: '', shopNIF: '', shopSTAT: '', currency: 'Ar', logo: '' });
  }, database);
});
afterEach(() => database.close());

/** Every read a screen makes, through the hooks and, for comparison, straight from the store. */
const READS = {
  products: { hook: () => useTableRows('products', database), fresh: () => database.products.toArray() },
  contacts: { hook: () => useTableRows('contacts', database), fresh: () => database.contacts.toArray() },
  sales: { hook: () => useIndexOrder('sales', 'date', 'desc', database), fresh: () => database.sales.orderBy('date').reverse().toArray() },
  movementsByDate: {
    hook: () => useIndexOrder('stockMovements', 'date', 'desc', database),
    fresh: () => database.stockMovements.orderBy('date').reverse().toArray(),
  },
  creditsByDate: { hook: () => useIndexOrder('credits', 'date', 'desc', database), fresh: () => database.credits.orderBy('date').reverse().toArray() },
  journalByDate: {
    hook: () => useIndexOrder('financialTransactions', 'date', 'asc', database),
    fresh: () => database.financialTransactions.orderBy('date').toArray(),
  },
  journalUndated: {
    hook: () => useUnindexedRows('financialTransactions', 'date', database),
    fresh: async () => {
      const indexed = new Set(await database.financialTransactions.orderBy('date').primaryKeys());
      return (await database.financialTransactions.toArray()).filter((row) => !indexed.has(row.id!));
    },
  },
  linesOfSale1: {
    hook: () => useIndexRange('saleItems', 'saleId', { lower: 1, upper: 1 }, {}, database),
    fresh: () => database.saleItems.where('saleId').equals(1).toArray(),
  },
  movementsOfProduct1: {
    hook: () => useIndexRange('stockMovements', 'productId', { lower: 1, upper: 1 }, { direction: 'desc' }, database),
    fresh: () => database.stockMovements.where('productId').equals(1).reverse().toArray(),
  },
  lastShifts: {
    hook: () => useIndexRange('shifts', 'id', { lower: 0, upper: Infinity }, { direction: 'desc', limit: 2 }, database),
    fresh: () => database.shifts.orderBy(':id').reverse().limit(2).toArray(),
  },
  openShift: {
    hook: () => useFirstRow('shifts', isOpen, database),
    fresh: () => database.shifts.where('status').equals('OUVERT').first(),
  },
  config: { hook: () => useFirstRow('config', undefined, database), fresh: () => database.config.orderBy(':id').first() },
  // Mounted once the tables above are in memory: these ranges are cut out of them.
  journalFrom3To6: {
    hook: () => useIndexRange('financialTransactions', 'date', { lower: day(3), upper: day(6) }, { direction: 'desc' }, database),
    fresh: () => database.financialTransactions.where('date').between(day(3), day(6), true, true).reverse().toArray(),
  },
  firstProductFromL: {
    hook: () => useIndexRange('products', 'name', { lower: 'L', upper: '\uffff' }, { limit: 1 }, database),
    fresh: () => database.products.where('name').between('L', '\uffff', true, true).limit(1).toArray(),
  },
} as const;
type ReadName = keyof typeof READS;
const LATE: readonly ReadName[] = ['journalFrom3To6', 'firstProductFromL'];
const isOpen = (shift: { status: string }) => shift.status === 'OUVERT';

type States = Record<ReadName, { ready: boolean; value: unknown }>;

function mountReads(names: readonly ReadName[], seen: Array<Record<string, unknown>>) {
  return renderHook(() => {
    const values = Object.fromEntries(names.map((name) => [name, READS[name].hook()])) as unknown as States;
    seen.push(Object.fromEntries(Object.entries(values).map(([name, state]) => [name, state.value])));
    return values;
  });
}

async function freshReads(): Promise<Record<ReadName, unknown>> {
  const entries = await Promise.all(Object.entries(READS).map(async ([name, read]) => [name, await read.fresh()] as const));
  return Object.fromEntries(entries) as Record<ReadName, unknown>;
}

async function mounted() {
  const seen: Array<Record<string, unknown>> = [];
  const allReady = (states: States) => Object.values(states).every((state) => state.ready);
  const first = mountReads((Object.keys(READS) as ReadName[]).filter((name) => !LATE.includes(name)), seen);
  await vi.waitFor(() => expect(allReady(first.result.current)).toBe(true));
  const late = mountReads(LATE, seen);
  await vi.waitFor(() => expect(allReady(late.result.current)).toBe(true));
  const view = { result: { get current() { return { ...first.result.current, ...late.result.current }; } } };
  return { view, seen, unmount: () => { first.unmount(); late.unmount(); } };
}

const current = (view: { result: { current: States } }) =>
  Object.fromEntries(Object.entries(view.result.current).map(([name, state]) => [name, state.value])) as Record<ReadName, unknown>;

// Writes of the shapes the program makes, written out here.
type Write = (db: ShopDatabase) => Promise<unknown>;

const shapedSale: Write = (db) =>
  writeTransaction(['sales', 'saleItems', 'products', 'stockMovements', 'financialTransactions', 'contacts', 'credits', 'shifts'], async () => {
    const now = day(4);
    const saleId = (await db.sales.add({
      date: now, totalAmount: 4500, totalProfit: 1500, isSpecialCustomerProfit: false, paymentMethod: 'ESPECE', isCredit: false, shiftId: 2,
    } as Sale)) as number;
    await db.saleItems.bulkAdd([
      { saleId, productId: 1, quantity: 2, priceAtSale: 1500, costAtSale: 1000, profitAtSale: 1000 },
      { saleId, productId: 2, quantity: 1, priceAtSale: 1500, costAtSale: 1000, profitAtSale: 500 },
    ] as SaleItem[]);
    for (const [productId, quantity] of [[1, 2], [2, 1]]) {
      const stored = (await db.products.get(productId))!;
      await updateRecord(db.products, productId, { currentStock: stored.currentStock - quantity, lastUpdated: now });
      await db.stockMovements.add(movement(productId, 'OUT', now, quantity, stored.currentStock));
    }
    await db.financialTransactions.add(entry(now, 4500, { description: `Vente #${saleId}`, referenceId: saleId, referenceType: 'SALE', shiftId: 2 }));
  }, db);

const shapedEdit: Write = (db) =>
  writeTransaction(['sales', 'saleItems', 'products', 'stockMovements', 'financialTransactions', 'contacts', 'credits', 'shifts'], async () => {
    const now = day(5);
    for (const line of await db.saleItems.where('saleId').equals(1).toArray()) {
      const stored = (await db.products.get(line.productId))!;
      await updateRecord(db.products, line.productId, { currentStock: stored.currentStock + line.quantity });
      await db.stockMovements.add(movement(line.productId, 'ADJUST', now, line.quantity, stored.currentStock));
    }
    await db.saleItems.where('saleId').equals(1).delete();
    await db.financialTransactions.where('referenceId').equals(1).delete().catch(() =>
      db.financialTransactions.filter((row) => row.referenceType === 'SALE' && row.referenceId === 1).delete());
    await db.sales.update(1, { totalAmount: 1500, isCredit: true, paymentMethod: 'ESPECE' });
    await db.saleItems.add({ saleId: 1, productId: 3, quantity: 1, priceAtSale: 1500, costAtSale: 1000, profitAtSale: 500 });
    await db.credits.add({ contactId: 1, type: 'CREDIT_CLIENT', amount: 1500, originalAmount: 1500, date: day(5), status: 'PENDING', description: 'Vente à dette #1' });
    await updateRecord(db.contacts, 1, { balance: 1500 });
  }, db);

const settleDebt: Write = (db) =>
  writeTransaction(['credits', 'contacts', 'financialTransactions', 'shifts'], async () => {
    const debt = (await db.credits.get(1)) as Credit;
    await updateRecord(db.credits, 1, {
      remainingAmount: 2000, amount: 2000, status: 'PARTIAL',
      paymentHistory: [...(debt.paymentHistory ?? []), { amount: 3000, paymentDate: day(6) }],
    });
    await updateRecord(db.contacts, 2, { balance: -2000 });
    await db.financialTransactions.add(entry(day(6), 3000, { type: 'DEPENSE', category: 'CREDIT_REGLEMENT', description: 'Règlement dette — Grossiste', shiftId: 2 }));
  }, db);

const restock: Write = (db) =>
  writeTransaction(['products', 'stockMovements'], async () => {
    await db.products.update(3, { currentStock: 6, buyPrice: 900, lastUpdated: day(7) });
    await db.stockMovements.add(movement(3, 'IN', day(7), 6, 0));
  }, db);

const correctStock: Write = (db) =>
  writeTransaction(['products', 'stockMovements'], async () => {
    await db.products.put({ ...(await db.products.get(1))!, currentStock: 3, name: 'Crème visage' });
    await db.stockMovements.add(movement(1, 'ADJUST', day(8), 7, 10));
  }, db);

const deleteProduct: Write = (db) => removeProductWithMovements(1, db);

const restore: Write = (db) =>
  writeTransaction([...TABLE_NAMES], async () => {
    for (const name of TABLE_NAMES) await db.table(name).clear();
    await db.products.bulkPut([{ ...product('Restauré', 2), id: 40 }, { ...product('Autre', 9), id: 7 }]);
    await db.stockMovements.bulkPut([{ ...movement(40, 'IN', day(9), 2, 0), id: 90 }]);
    await db.sales.bulkPut([{ id: 1, date: day(9), totalAmount: 10, totalProfit: 1, isSpecialCustomerProfit: true, paymentMethod: 'ESPECE', isCredit: false, shiftId: 5 } as Sale]);
    await db.saleItems.bulkPut([{ id: 3, saleId: 1, productId: 40, quantity: 1, priceAtSale: 10, costAtSale: 9, profitAtSale: 1 }]);
    await db.shifts.bulkPut([{ id: 5, openDate: day(9), openBalance: 0, status: 'OUVERT' }]);
    await db.financialTransactions.bulkPut([{ ...entry('pas une date', 10), id: 12 }, { ...entry(day(9), 20), id: 13 }]);
  }, db);

// The program's own writers.
const NO_DOCUMENTS = { printInvoice: async () => undefined, setDefaultInvoiceFormat: () => undefined };

async function programSale(db: ShopDatabase, fields: Partial<SaleFields> = {}, quantities: Record<number, number> = { 1: 2, 2: 1 }): Promise<number> {
  const cart = await Promise.all(Object.entries(quantities).map(async ([id, quantity]) => {
    const stored = (await db.products.get(Number(id)))!;
    return { rowId: `ligne-${id}`, productId: stored.id!, name: stored.name, quantity, price: stored.sellPrice, cost: stored.buyPrice, stock: stored.currentStock };
  }));
  const outcome = await postSale({ ...EMPTY_SALE_FIELDS, ...fields, cart, vatRate: 0 }, await db.shifts.get(2), { format: 'A4', remember: false }, db, NO_DOCUMENTS);
  if (outcome.status !== 'posted') throw new Error('vente non enregistrée');
  return outcome.saleId;
}

const programEdit: Write = async (db) => {
  const saleId = await programSale(db, { isCredit: true, clientId: 1 });
  const edit = await readSaleForEdit((await db.sales.get(saleId)) as Sale & { id: number }, db);
  const cart = edit.cart.map((row) => ({ ...row, quantity: row.quantity + 1 }));
  const outcome = await postSale({ ...edit.fields, isCredit: false, clientId: undefined, cart, vatRate: 0 }, await db.shifts.get(2), { format: 'A4', remember: false }, db, NO_DOCUMENTS);
  if (outcome.status !== 'posted') throw new Error('modification non enregistrée');
};

const programSettlement: Write = async (db) => {
  const outcome = await settleDebts({
    contactName: 'Grossiste', credits: [(await db.credits.get(1))!], amountText: '3000', nextDueDay: '', reason: 'acompte',
    withAccounting: true, place: 'credits-screen',
  }, db);
  if (outcome !== 'settled') throw new Error(`règlement : ${outcome}`);
};

const programRestore: Write = async (db) => {
  const source = new ShopDatabase({ name: `${db.name}-source` });
  const records = buildShopRecords(40);
  await writeTransaction([...TABLE_NAMES], async () => {
    for (const [table, rows] of Object.entries(records)) await source.table(table).bulkAdd(rows);
  }, source);
  const file = JSON.parse(backupFileText(await exportBackup(source)));
  source.close();
  await restoreBackup(file, db);
};

const bulkRestore: Write = (db) =>
  writeTransaction([...TABLE_NAMES], async () => {
    for (const name of TABLE_NAMES) await db.table(name).clear();
    await db.financialTransactions.bulkPut(Array.from({ length: BULK_WRITE_ROWS + 1 }, (_, i) => ({ ...entry(day(1 + (i % 28)), i), id: i + 1 })));
    await db.products.bulkPut([{ ...product('Restauré', 2), id: 40 }]);
  }, db);

const WRITES: Array<[string, Write]> = [
  ['the posting of a cash sale', (db) => programSale(db)],
  ['the posting of a sale on credit, then its edit into a cash sale', programEdit],
  ['a debt settlement entered into the accounts', programSettlement],
  ['the restore of a backup file', programRestore],
  ['a sale over seven tables', shapedSale],
  ['a sale edited (lines returned and replaced, its entry removed, a debt added)', async (db) => { await shapedSale(db); await shapedEdit(db); }],
  ['a debt settlement', settleDebt],
  ['a restock', restock],
  ['a stock correction that renames the product', correctStock],
  ['a product deleted with its movements', deleteProduct],
  ['a restore that clears and refills every table', restore],
  ['a restore too large to follow record by record', bulkRestore],
  ['single writes outside a transaction', async (db) => {
    await db.contacts.add({ name: 'Nouveau', type: 'CLIENT', phone: '', address: '', balance: 0 });
    await db.contacts.delete(1);
    await db.shifts.update(2, { status: 'FERME', closeDate: day(9), closeBalance: 0 });
  }],
];

describe('shared reads after each kind of write', () => {
  it.each(WRITES)('equal a fresh read of the store after %s', async (_name, write) => {
    const { view } = await mounted();
    expect(current(view)).toEqual(await freshReads());
    await act(async () => {
      await write(database);
    });
    // The lists follow the commit before the writer's own promise resolves; a table rewritten in
    // bulk is read again, and its lists show nothing until then, never the records it replaced.
    const fresh = await freshReads();
    for (const [name, state] of Object.entries(view.result.current)) {
      if (state.ready || !name.startsWith('journal')) expect([name, state.value]).toEqual([name, fresh[name as ReadName]]);
      else expect(write).toBe(bulkRestore);
    }
    await vi.waitFor(async () => expect(current(view)).toEqual(await freshReads()), { timeout: 20_000 });
  });

  it('keep the object of every record that a write did not touch', async () => {
    const { view } = await mounted();
    const before = view.result.current;
    await act(async () => {
      await restock(database);
    });
    const after = view.result.current;
    const products = [before.products.value, after.products.value] as Product[][];
    expect(products[1][0]).toBe(products[0][0]);
    expect(products[1][2]).not.toBe(products[0][2]);
    // Lists of tables the write did not reach are the same lists.
    expect(after.contacts.value).toBe(before.contacts.value);
    expect(after.journalByDate.value).toBe(before.journalByDate.value);
  });

  it('follow the writes made while no screen shows the lists, once one shows them again', async () => {
    const { view, unmount } = await mounted();
    const before = view.result.current;
    unmount();
    // Held tables and index views take in these writes only when next read.
    await shapedSale(database);
    await settleDebt(database);
    const again = await mounted();
    expect(current(again.view)).toEqual(await freshReads());
    const products = [before.products.value, again.view.result.current.products.value] as Product[][];
    expect(products[1][2]).toBe(products[0][2]);
    expect((again.view.result.current.contacts.value as unknown[])[0]).toBe((before.contacts.value as unknown[])[0]);
  });

  it('follow a write made through another database object, keeping unchanged records', async () => {
    const { view } = await mounted();
    const before = view.result.current.products.value as Product[];
    const other = new ShopDatabase({ name: database.name });
    await other.products.update(2, { currentStock: 99 });
    other.close();
    await vi.waitFor(async () => expect(current(view)).toEqual(await freshReads()));
    const after = view.result.current.products.value as Product[];
    expect(after[0]).toBe(before[0]);
    expect(after[1].currentStock).toBe(99);
  });

  it('load a table longer than one read, including a write committed while it loads', async () => {
    const many = Array.from({ length: FIRST_READ_ROWS + LOAD_CHUNK_ROWS * 2 + 7 }, (_, i) => entry(day(1 + (i % 20)), i));
    await database.financialTransactions.bulkAdd(many);
    const { result } = renderHook(() => useIndexOrder('financialTransactions', 'date', 'desc', database));
    await database.financialTransactions.add(entry(day(25), -1));
    await vi.waitFor(() => expect(result.current.ready).toBe(true));
    expect(result.current.value).toEqual(await database.financialTransactions.orderBy('date').reverse().toArray());
  });
});

describe('preloading', () => {
  it('loads a table behind the screens, so one opened later has it at its first render, and warms its records', async () => {
    const warmed: string[] = [];
    warmUpWhenPreloaded('contacts', (contact) => warmed.push(contact.name));
    preloadTables(database, ['contacts'], 0);
    await vi.waitFor(() => expect(sharedReadsOf(database).table('contacts').isReady).toBe(true));
    const { result } = renderHook(() => useTableRows('contacts', database));
    expect(result.current.ready).toBe(true);
    expect(result.current.value).toEqual(await database.contacts.toArray());
    await vi.waitFor(() => expect(warmed).toEqual(['Rasoa', 'Grossiste']));
  });
});

describe('index views put in order in idle slices', () => {
  it('order a table of several runs exactly as the store does, with the writes committed meanwhile', async () => {
    // Dates out of id order, equal dates, and entries the index leaves out.
    const many = Array.from({ length: 9_000 }, (_, i) => entry(i % 11 === 0 ? undefined : day(1 + ((i * 7919) % 28)), i));
    await database.financialTransactions.bulkAdd(many);
    const reads = sharedReadsOf(database);
    const range = renderHook(() => useIndexRange('financialTransactions', 'date', { lower: day(3), upper: day(4) }, {}, database));
    await vi.waitFor(() => expect(range.result.current.ready).toBe(true));
    range.unmount();
    preloadTables(database, ['financialTransactions'], 0);
    await vi.waitFor(() => expect(reads.table('financialTransactions').isReady).toBe(true));
    await database.financialTransactions.add(entry(day(2), -1));
    await vi.waitFor(() => expect(reads.view('financialTransactions', 'date').isBuilt).toBe(true), { timeout: 20_000 });
    await database.financialTransactions.add(entry(day(3), -2));
    const view = reads.view('financialTransactions', 'date');
    expect(view.rows).toEqual(await database.financialTransactions.orderBy('date').toArray());
    expect(view.getUnindexedState().value).toHaveLength(many.filter((row) => row.date === undefined).length + 6 - 4);
  });
});

describe('writes that do not commit', () => {
  const ROLLED_BACK = 777_777;
  const showsRolledBack = (values: Record<string, unknown>) => JSON.stringify(values).includes(String(ROLLED_BACK));

  it('never reach the lists, not even while the transaction runs', async () => {
    const { view, seen } = await mounted();
    const expected = await freshReads();
    // Renders happen between the store's steps here, as they would on screen.
    const actEnvironment = (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT;
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;
    try {
      await expect(
        writeTransaction(['products', 'stockMovements', 'financialTransactions'], async () => {
          await database.financialTransactions.add(entry(day(4), ROLLED_BACK));
          await database.products.update(1, { currentStock: ROLLED_BACK });
          await database.stockMovements.where('productId').equals(2).delete();
          for (let i = 0; i < 5; i += 1) await database.products.get(1);
          throw new Error('refusé');
        }, database),
      ).rejects.toThrow('refusé');
      // A single write that the store refuses (an id already taken).
      await expect(database.products.add({ ...product('Doublon', ROLLED_BACK), id: 1 })).rejects.toThrow();
      await new Promise((resolve) => setTimeout(resolve, 50));
    } finally {
      (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = actEnvironment;
    }
    expect(seen.some(showsRolledBack)).toBe(false);
    expect(current(view)).toEqual(expected);
  });
});
