// Benchmark page: the backup's export and restore of a large shop beside raw IndexedDB reading
// and writing the same records, in one run, rounds taking turns so both meet the same load.
import { exportBackup } from '../../../ui/backup/exportBackup';
import { restoreBackup } from '../../../ui/backup/restoreBackup';
import { reviveDates } from '../../../ui/backup/reviveDates';
import { sanitizeRows } from '../../../ui/backup/sanitizeRows';
import { backupFileText, buildShopRecords, recordCount } from '../../../ui/backup/shopFixture';
import { validateBackup } from '../../../ui/backup/validateBackup';
import { BACKUP_TABLES } from '../../../ui/backup/format/constants';
import { ShopDatabase } from '../../../ui/store/db';

const NAME = 'BenchBackup';

export interface Measure {
  operation: string;
  rawMs?: number;
  backupMs: number;
  /** Held to the target ratio. */
  compared: boolean;
}

export interface BenchOptions {
  /** 80,000 sales make about 450,000 records in all. */
  sales?: number;
  rounds?: number;
}

const log = (text: string) => console.log(`[bench] ${text}`);

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function timed<T>(run: () => Promise<T> | T): Promise<[number, T]> {
  const start = performance.now();
  const value = await run();
  return [performance.now() - start, value];
}

function request<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

function done(tx: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error);
  });
}

/** Raw export: every store read with getAll in one read-only transaction. */
async function rawRead(raw: IDBDatabase): Promise<Record<string, unknown[]>> {
  const tx = raw.transaction([...BACKUP_TABLES], 'readonly');
  const reads = BACKUP_TABLES.map((name) => request(tx.objectStore(name).getAll()));
  const tables = await Promise.all(reads);
  await done(tx);
  return Object.fromEntries(BACKUP_TABLES.map((name, index) => [name, tables[index]]));
}

/** Raw restore: every store cleared, then every record put, in one read-write transaction. */
async function rawWrite(raw: IDBDatabase, tables: Record<string, unknown[]>): Promise<void> {
  const tx = raw.transaction([...BACKUP_TABLES], 'readwrite');
  for (const name of BACKUP_TABLES) tx.objectStore(name).clear();
  for (const name of BACKUP_TABLES) {
    const store = tx.objectStore(name);
    for (const record of tables[name]) store.put(record);
  }
  await done(tx);
}

function openRaw(): Promise<IDBDatabase> {
  return request(indexedDB.open(NAME));
}

async function run(options: BenchOptions = {}): Promise<unknown> {
  const { sales = 80_000, rounds = 3 } = options;
  const records = buildShopRecords(sales);
  const sizes = Object.fromEntries(BACKUP_TABLES.map((name) => [name, records[name].length]));
  log(`${recordCount(records)} enregistrements: ${JSON.stringify(sizes)}`);

  await new Promise<void>((resolve) => {
    const req = indexedDB.deleteDatabase(NAME);
    req.onsuccess = req.onerror = () => resolve();
  });
  const database = new ShopDatabase({ name: NAME });
  await database.transaction('rw', [...BACKUP_TABLES], async () => {
    for (const name of BACKUP_TABLES) await database.table(name).bulkAdd(records[name]);
  });
  const raw = await openRaw();
  log('base remplie');

  const times: Record<string, number[]> = {
    rawRead: [], exportRead: [], serialize: [], rawStringify: [], parse: [], cleanup: [], rawWrite: [], restore: [],
  };
  let text = '';
  for (let round = 0; round < rounds; round += 1) {
    // Export: the backup's read beside the raw read, then writing the text.
    const sides = [
      async () => {
        const [ms, tables] = await timed(() => rawRead(raw));
        times.rawRead.push(ms);
        const [textMs] = await timed(() => JSON.stringify({ appCode: 'VELORANE', backupVersion: 1, exportedAt: '', tables }, null, 2));
        times.rawStringify.push(textMs);
      },
      async () => {
        const [ms, backup] = await timed(() => exportBackup(database));
        times.exportRead.push(ms);
        const [textMs, written] = await timed(() => backupFileText(backup));
        times.serialize.push(textMs);
        text = written;
      },
    ];
    if (round % 2) sides.reverse();
    for (const side of sides) await side();

    // Restore: the same file's records put raw, and the backup's whole restore of the file.
    const [parseMs, parsed] = await timed(() => JSON.parse(text) as unknown);
    times.parse.push(parseMs);
    const [cleanupMs, cleaned] = await timed(() => {
      const backup = validateBackup(parsed);
      return Object.fromEntries(BACKUP_TABLES.map((name) => [name, sanitizeRows(name, reviveDates(name, backup.tables[name]))]));
    });
    times.cleanup.push(cleanupMs);
    const writes = [
      async () => times.rawWrite.push((await timed(() => rawWrite(raw, cleaned)))[0]),
      async () => times.restore.push((await timed(() => restoreBackup(parsed, database)))[0]),
    ];
    if (round % 2) writes.reverse();
    for (const side of writes) await side();
    log(`tour ${round + 1}: lecture brute ${times.rawRead.at(-1)!.toFixed(0)} ms, export ${times.exportRead.at(-1)!.toFixed(0)} ms, écriture brute ${times.rawWrite.at(-1)!.toFixed(0)} ms, restauration ${times.restore.at(-1)!.toFixed(0)} ms`);
  }
  const stored = await database.table('saleItems').count();
  if (stored !== records.saleItems.length) throw new Error(`restauration incomplète : ${stored} lignes de vente`);

  const m = (key: string) => median(times[key]);
  const measures: Measure[] = [
    { operation: 'export: read eleven tables, one transaction', rawMs: m('rawRead'), backupMs: m('exportRead'), compared: true },
    { operation: 'export: write the JSON text', rawMs: m('rawStringify'), backupMs: m('serialize'), compared: false },
    { operation: 'export: whole', rawMs: m('rawRead') + m('rawStringify'), backupMs: m('exportRead') + m('serialize'), compared: true },
    { operation: 'restore: parse the file (both)', backupMs: m('parse'), compared: false },
    { operation: 'restore: validate, revive, clean (its part of the whole)', backupMs: m('cleanup'), compared: false },
    { operation: 'restore: whole, one transaction vs raw clear + put', rawMs: m('rawWrite'), backupMs: m('restore'), compared: true },
  ];
  raw.close();
  database.close();
  return { userAgent: navigator.userAgent, records: recordCount(records), sizes, fileBytes: new Blob([text]).size, measures };
}

declare global {
  interface Window {
    runBackupBench: typeof run;
  }
}
window.runBackupBench = run;
document.body.dataset.ready = 'true';
