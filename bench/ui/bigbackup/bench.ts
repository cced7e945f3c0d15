// Benchmark page: the save and the restore of a shop of several years, one step at a time so the
// driver can read the processes' memory around each. The same bundle runs in headless chromium
// (served on the loopback interface; the backup goes as the browser download's blob and comes
// back as a picked file) and in the real shell (injected into its page; the backup goes through
// the bridge's save and open members, the test shell's dialogs answering with the file's path).
// The shell's own interface keeps its database; this page uses one of its own name.
import { brivantoApp } from '../../../ui/bridge/brivantoApp';
import { installStoreFlush } from '../../../ui/bridge/storeFlush';
import { blobPieces, readBackupContent } from '../../../ui/backup/format/backupReader';
import { backupFilePieces } from '../../../ui/backup/format/backupText';
import { BACKUP_TABLES } from '../../../ui/backup/format/constants';
import { exportBackup } from '../../../ui/backup/exportBackup';
import { restoreBackup } from '../../../ui/backup/restoreBackup';
import { validateBackup } from '../../../ui/backup/validateBackup';
import { ShopDatabase, type TableName } from '../../../ui/store/db';
import { shopSlices, sizesAt } from './fiveYears';
import { readingRows } from './reading';

const NAME = 'BenchBigBackup';

type Mode = 'shell' | 'browser';

let database: ShopDatabase | undefined;
let years = 5;
/** The saved file outside the shell: the download's blob, as the browser keeps it. */
let savedFile: Blob | undefined;

const log = (text: string) => console.log(`[bench] ${text}`);

/** Leaves the driver time to read the script heap while the step's largest data is alive; not timed. */
const HEAP_READING_MS = 600;
const pause = () => new Promise((resolve) => setTimeout(resolve, HEAP_READING_MS));

function deleteDatabase(): Promise<void> {
  return new Promise((resolve) => {
    const request = indexedDB.deleteDatabase(NAME);
    request.onsuccess = request.onerror = request.onblocked = () => resolve();
  });
}

async function counts(): Promise<Record<string, number>> {
  const entries = await Promise.all(BACKUP_TABLES.map(async (name) => [name, await database!.table(name).count()] as const));
  return Object.fromEntries(entries);
}

function failureText(error: unknown): string {
  return error instanceof Error ? `${error.name}: ${error.message}` : String(error);
}

/** Fills the store with the shop of `given` years, slice by slice, each slice in its own transaction. */
async function fill(given: number): Promise<{ ms: number; records: number; sizes: Record<TableName, number> }> {
  years = given;
  database?.close();
  await deleteDatabase();
  database = new ShopDatabase({ name: NAME });
  const started = performance.now();
  let records = 0;
  for (const [table, rows] of shopSlices(years)) {
    await database.table(table).bulkAdd(rows);
    records += rows.length;
  }
  log(`${records} enregistrements en ${((performance.now() - started) / 1000).toFixed(0)} s`);
  return { ms: performance.now() - started, records, sizes: sizesAt(years) };
}

/** Reads every table in the export's one transaction, then writes the file in pieces. */
async function save(mode: Mode): Promise<{ readMs: number; writeMs: number; fileBytes: number }> {
  const started = performance.now();
  let backup: Awaited<ReturnType<typeof exportBackup>> | undefined = await exportBackup(database!);
  const readMs = performance.now() - started;
  await pause();
  const read = performance.now();
  let fileBytes = 0;
  if (mode === 'shell') {
    const result = await brivantoApp.saveBackupFile(backup);
    if (!result.ok) throw new Error(`sauvegarde refusée : ${result.message}`);
  } else {
    // What the download does: each piece becomes a blob of its own as it is made.
    const parts: Blob[] = [];
    for (const piece of backupFilePieces({ ...backup, exportedAt: new Date().toISOString() })) {
      fileBytes += piece.length;
      parts.push(new Blob([piece]));
    }
    savedFile = new Blob(parts, { type: 'application/json' });
  }
  backup = undefined;
  return { readMs, writeMs: performance.now() - read, fileBytes };
}

/** The file's content read back, between the two steps of the restore. */
let loaded: unknown;

/** Reads the file back piece by piece into its content, as the panel has it before its question. */
async function load(mode: Mode): Promise<{ readMs: number }> {
  const started = performance.now();
  if (mode === 'shell') {
    const result = await brivantoApp.openBackupFile();
    if (!result.ok) throw new Error(`lecture refusée : ${result.message}`);
    loaded = result.backup;
  } else {
    loaded = await readBackupContent(blobPieces(savedFile!));
  }
  const readMs = performance.now() - started;
  validateBackup(loaded);
  await pause();
  return { readMs };
}

/**
 * Restores the content read back, in one read-write transaction. The time the transaction
 * starts is taken from the store itself, to split the clean-up from the writes.
 */
async function restore(): Promise<{ cleanMs: number; writeMs: number; counts: Record<string, number> }> {
  const started = performance.now();
  let transactionStart = 0;
  const db = database!;
  const open = db.transaction.bind(db) as (...args: unknown[]) => unknown;
  (db as unknown as { transaction: (...args: unknown[]) => unknown }).transaction = (...args: unknown[]) => {
    transactionStart = performance.now();
    return open(...args);
  };
  try {
    await restoreBackup(loaded, db);
  } finally {
    delete (db as unknown as { transaction?: unknown }).transaction;
    loaded = undefined;
  }
  const done = performance.now();
  return { cleanMs: transactionStart - started, writeMs: done - transactionStart, counts: await counts() };
}

async function step<T>(run: () => Promise<T>): Promise<{ ok: true; value: T } | { ok: false; error: string }> {
  try {
    return { ok: true, value: await run() };
  } catch (error) {
    console.error(error);
    return { ok: false, error: failureText(error) };
  }
}

const bench = {
  userAgent: () => navigator.userAgent,
  fill: (given: number) => step(() => fill(given)),
  save: (mode: Mode) => step(() => save(mode)),
  load: (mode: Mode) => step(() => load(mode)),
  restore: () => step(() => restore()),
  close: async () => {
    database?.close();
    database = undefined;
    savedFile = undefined;
    loaded = undefined;
    await deleteDatabase();
  },
  years: () => years,
  reading: (given: number) => step(() => readingRows(given)),
};

declare global {
  interface Window {
    bigBackup: typeof bench;
  }
}
window.bigBackup = bench;
// As the program's own start does: in the shell the restore's transaction commits only once the
// host has put the store on the disk, so its time is the shop's.
installStoreFlush();
document.body.dataset.ready = 'true';
