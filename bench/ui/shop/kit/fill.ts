// Writes the generated shop into the program's database, as a restore would leave it, and reads
// tables back for the bare passes.
import { DB_NAME } from '../../../../ui/store/constants';
import { ShopDatabase } from '../../../../ui/store/db';
import { generateShop, type FixtureInfo, type FixtureTable } from './fixture';

const ROWS_PER_TRANSACTION = 20_000;

function answer<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function committed(transaction: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(transaction.error);
    transaction.onabort = () => reject(transaction.error);
  });
}

async function openStore(): Promise<IDBDatabase> {
  // The program's own declaration creates the database at its current version.
  const declared = new ShopDatabase();
  await declared.open();
  declared.close();
  return answer(indexedDB.open(DB_NAME));
}

/** Fills the (empty) database with the shop of `info`; answers the number of records per table. */
export async function fillShop(info: FixtureInfo, progress: (text: string) => void): Promise<Record<string, number>> {
  const store = await openStore();
  const buffers = new Map<string, object[]>();
  const counts: Record<string, number> = {};
  const flush = async (table: string) => {
    const rows = buffers.get(table);
    if (!rows || rows.length === 0) return;
    buffers.set(table, []);
    const transaction = store.transaction(table, 'readwrite');
    const objects = transaction.objectStore(table);
    for (const row of rows) objects.put(row);
    await committed(transaction);
  };
  let written = 0;
  await generateShop(info, async (table, record) => {
    let rows = buffers.get(table);
    if (!rows) buffers.set(table, (rows = []));
    rows.push(record);
    counts[table] = (counts[table] ?? 0) + 1;
    written += 1;
    if (rows.length >= ROWS_PER_TRANSACTION) {
      await flush(table);
      progress(`${written} enregistrements écrits`);
    }
  });
  for (const table of buffers.keys()) await flush(table);
  store.close();
  return counts;
}

/** Every record of the tables, read straight from the store, for the bare passes. */
export async function readTables(tables: readonly FixtureTable[]): Promise<Record<string, unknown[]>> {
  const store = await answer(indexedDB.open(DB_NAME));
  try {
    const read: Record<string, unknown[]> = {};
    for (const table of tables) read[table] = await answer(store.transaction(table, 'readonly').objectStore(table).getAll());
    return read;
  } finally {
    store.close();
  }
}
