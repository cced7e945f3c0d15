// Benchmark page: the store module (Dexie) side by side with the raw IndexedDB API in one run.
import { TABLE_NAMES, type TableName } from '../../../ui/store/db';
import { buildShop, SIZES } from './fixtures';
import {
  loadDexie, loadRaw, openDexie, openRaw, postSaleDexie, postSaleRaw, readDexie, readRaw, type SaleOrder,
} from './operations';

export interface Measure {
  operation: string;
  rawMs: number;
  dexieMs: number;
}

export interface BenchReport {
  userAgent: string;
  sizes: Record<string, number>;
  buildMs: number;
  measures: Measure[];
  options: { scale: number; chunk: number };
}

const log = (text: string) => console.log(`[bench] ${text}`);

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function timed(run: () => Promise<unknown>): Promise<number> {
  const start = performance.now();
  await run();
  return performance.now() - start;
}

function deleteDatabase(name: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const req = indexedDB.deleteDatabase(name);
    req.onsuccess = () => resolve();
    req.onerror = () => reject(req.error);
    req.onblocked = () => reject(new Error(`suppression de ${name} bloquée`));
  });
}

export interface BenchOptions {
  /** Shrinks the sales, lines and movements; 1 is the full shop. */
  scale?: number;
  /** Records per load transaction; 0 loads everything in one transaction, as a restore does. */
  chunk?: number;
  loadRounds?: number;
  readRounds?: number;
  warmupSales?: number;
  sales?: number;
}

async function run(options: BenchOptions = {}): Promise<BenchReport> {
  const { scale = 1, chunk = 0, loadRounds = 1, readRounds = 3, warmupSales = 20, sales = 300 } = options;
  let start = performance.now();
  const data = buildShop(scale);
  const buildMs = performance.now() - start;
  const sizes = Object.fromEntries(TABLE_NAMES.map((name) => [name, data[name].length]));
  log(`données prêtes en ${buildMs.toFixed(0)} ms: ${JSON.stringify(sizes)}`);
  const measures: Measure[] = [];

  // Bulk load, alternating which side goes first, each into a fresh database.
  const rawLoads: number[] = [];
  const dexieLoads: number[] = [];
  let raw: IDBDatabase | undefined;
  let dexie: Awaited<ReturnType<typeof openDexie>> | undefined;
  for (let round = 0; round < loadRounds; round += 1) {
    raw?.close();
    dexie?.close();
    await deleteDatabase('BenchRaw');
    await deleteDatabase('BenchDexie');
    raw = await openRaw('BenchRaw');
    dexie = await openDexie('BenchDexie');
    const sides = [
      async () => rawLoads.push(await timed(() => loadRaw(raw!, data, chunk))),
      async () => dexieLoads.push(await timed(() => loadDexie(dexie!, data, chunk))),
    ];
    if (round % 2) sides.reverse();
    for (const side of sides) await side();
    log(`chargement ${round + 1}: brut ${rawLoads.at(-1)!.toFixed(0)} ms, Dexie ${dexieLoads.at(-1)!.toFixed(0)} ms`);
  }
  measures.push({ operation: chunk > 0 ? `bulk load (transactions of ${chunk} records)` : 'bulk load (all tables, one transaction)', rawMs: median(rawLoads), dexieMs: median(dexieLoads) });

  // Full read of each table.
  let rawTotal = 0;
  let dexieTotal = 0;
  for (const table of TABLE_NAMES as readonly TableName[]) {
    const rawReads: number[] = [];
    const dexieReads: number[] = [];
    // Small tables read in a few milliseconds: more rounds keep the noise of a shared machine down.
    const rounds = sizes[table] < 10_000 ? Math.max(readRounds, 21) : readRounds;
    for (let round = 0; round < rounds; round += 1) {
      const sides = [
        async () => rawReads.push(await timed(() => readRaw(raw!, table))),
        async () => dexieReads.push(await timed(() => readDexie(dexie!, table))),
      ];
      if (round % 2) sides.reverse();
      for (const side of sides) await side();
    }
    const [rawRead, dexieRead] = [median(rawReads), median(dexieReads)];
    rawTotal += rawRead;
    dexieTotal += dexieRead;
    measures.push({ operation: `read all ${table} (${sizes[table]})`, rawMs: rawRead, dexieMs: dexieRead });
  }
  measures.push({ operation: 'read all eleven tables (sum)', rawMs: rawTotal, dexieMs: dexieTotal });
  log('lectures faites');

  // Seven-table sale-like transactions, one after another, raw and Dexie in turn so that both
  // meet the same load of the machine; medians resist the noise of a shared computer.
  let seed = 7;
  const nextInt = (max: number) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return 1 + (seed % max);
  };
  const order = (): SaleOrder => ({
    lines: Array.from({ length: 2 + (nextInt(2) - 1) }, () => ({ productId: nextInt(SIZES.products), quantity: 1 })),
    customerId: nextInt(300),
    shiftId: 730,
  });
  const variants = [
    { label: 'raw', post: (o: SaleOrder) => postSaleRaw(raw!, o), times: [] as number[] },
    { label: 'update', post: (o: SaleOrder) => postSaleDexie(dexie!, o, 'update'), times: [] as number[] },
    { label: 'updateRecord', post: (o: SaleOrder) => postSaleDexie(dexie!, o, 'updateRecord'), times: [] as number[] },
  ];
  for (let index = 0; index < warmupSales + sales; index += 1) {
    const sale = order();
    for (let turn = 0; turn < variants.length; turn += 1) {
      const variant = variants[(index + turn) % variants.length];
      const ms = await timed(() => variant.post(sale));
      if (index >= warmupSales) variant.times.push(ms);
    }
  }
  const mean = (values: number[]) => values.reduce((sum, value) => sum + value, 0) / values.length;
  const [rawSales, withUpdate, withUpdateRecord] = variants.map((variant) => variant.times);
  for (const [way, times] of [['Table.update', withUpdate], ['updateRecord', withUpdateRecord]] as const) {
    measures.push({ operation: `seven-table sale, ${way}, median of ${sales}`, rawMs: median(rawSales), dexieMs: median(times) });
    measures.push({ operation: `seven-table sale, ${way}, mean of ${sales}`, rawMs: mean(rawSales), dexieMs: mean(times) });
  }
  log('transactions faites');

  raw?.close();
  dexie?.close();
  start = performance.now();
  await deleteDatabase('BenchRaw');
  await deleteDatabase('BenchDexie');
  log(`bases supprimées en ${(performance.now() - start).toFixed(0)} ms`);
  return { userAgent: navigator.userAgent, sizes, buildMs, measures, options: { scale, chunk } };
}

declare global {
  interface Window {
    runStoreBench: typeof run;
  }
}
window.runStoreBench = run;
document.body.dataset.ready = 'true';
