// Benchmark page: the quick sale's posting (through the store, as the screen posts) side by side
// with the same reads and writes in raw IndexedDB, in the large shop of the store benchmark.
import { writeSale } from '../../../ui/sales/posting';
import { EMPTY_SALE_FIELDS, type SaleDraft } from '../../../ui/sales/saleDraft';
import type { CartLine } from '../../../ui/sales/cart';
import { ShopDatabase } from '../../../ui/store/db';
import type { Product } from '../../../ui/store/types';
import { buildShop, SIZES } from '../store/fixtures';
import { loadRaw, openRaw } from '../store/operations';
import { postSaleRaw } from './rawPosting';

type Durability = 'strict' | 'relaxed' | 'default';

export interface BenchOptions {
  /** Shrinks the sales, lines and movements of the shop; 1 is the full shop. */
  scale?: number;
  /** Postings per side and operation. */
  rounds?: number;
  /** Untimed postings per side first. */
  warmup?: number;
  durability?: Durability;
}

export interface Measure {
  operation: string;
  rawMs: number;
  storeMs: number;
  /** The median of each round's store ÷ raw, the two postings of a round run back to back. */
  pairedRatio: number;
}

const log = (text: string) => console.log(`[bench] ${text}`);
const DB_NAME = 'BenchSales';
const LINES = 10;
const SHIFT_ID = 730; // the open shift of the fixture

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function deleteDatabase(name: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const req = indexedDB.deleteDatabase(name);
    req.onsuccess = () => resolve();
    req.onerror = () => reject(req.error);
  });
}

async function run(options: BenchOptions = {}) {
  const { scale = 1, rounds = 60, warmup = 5, durability = 'strict' } = options;
  let started = performance.now();
  const data = buildShop(scale);
  const products = data.products as (Product & { id: number })[];
  await deleteDatabase(DB_NAME);
  const raw = await openRaw(DB_NAME);
  await loadRaw(raw, data, 20_000);
  log(`boutique chargée en ${((performance.now() - started) / 1000).toFixed(0)} s`);
  // Both sides work on the one shop, taking turns, so they meet the same data and the same load.
  const database = new ShopDatabase({ name: DB_NAME, durability });
  await database.open();

  let seed = 11;
  const next = (max: number) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % max;
  };
  const cart = (): CartLine[] =>
    Array.from({ length: LINES }, (_, index) => {
      const product = products[next(products.length)];
      return {
        rowId: `${product.id}-${index}`, productId: product.id, name: product.name, quantity: 1, price: product.sellPrice,
        cost: product.buyPrice, stock: 1e9,
      };
    });
  // Products of the fixture may hold little: give every one enough for all the rounds.
  await database.transaction('rw', database.products, () => database.products.toCollection().modify({ currentStock: 1e7 }));
  const saleCount = data.sales.length;
  // Sales of the fixture paid in cash (the others are on credit), to be edited.
  const cashSale = () => {
    for (;;) {
      const id = 1 + next(saleCount);
      if (id % 10 !== 0) return id;
    }
  };
  const creditSale = () => 10 * (1 + next(Math.floor(saleCount / 10)));
  const customerOf = new Map((data.sales as { id: number; customerId?: number }[]).map((sale) => [sale.id, sale.customerId]));

  const operations: { name: string; draft: () => SaleDraft }[] = [
    { name: `new cash sale, ${LINES} lines`, draft: () => ({ ...EMPTY_SALE_FIELDS, cart: cart(), vatRate: 20 }) },
    { name: `new credit sale, ${LINES} lines`, draft: () => ({ ...EMPTY_SALE_FIELDS, cart: cart(), vatRate: 20, isCredit: true, clientId: 1 + next(300) }) },
    { name: `edit of a cash sale into ${LINES} lines`, draft: () => ({ ...EMPTY_SALE_FIELDS, cart: cart(), vatRate: 20, editingSaleId: cashSale() }) },
    {
      name: `edit of a credit sale into ${LINES} lines`,
      draft: () => {
        const saleId = creditSale();
        return { ...EMPTY_SALE_FIELDS, cart: cart(), vatRate: 20, isCredit: true, clientId: customerOf.get(saleId), editingSaleId: saleId };
      },
    },
  ];

  const measures: Measure[] = [];
  for (const operation of operations) {
    const rawTimes: number[] = [];
    const storeTimes: number[] = [];
    for (let round = 0; round < warmup + rounds; round += 1) {
      const sides = [
        async () => {
          const draft = operation.draft();
          const start = performance.now();
          await postSaleRaw(raw, draft, SHIFT_ID, durability);
          if (round >= warmup) rawTimes.push(performance.now() - start);
        },
        async () => {
          const draft = operation.draft();
          const start = performance.now();
          await writeSale(draft, SHIFT_ID, database);
          if (round >= warmup) storeTimes.push(performance.now() - start);
        },

      ];
      if (round % 2) sides.reverse();
      for (const side of sides) await side();
    }
    const paired = rawTimes.map((rawMs, round) => storeTimes[round] / rawMs);
    measures.push({ operation: operation.name, rawMs: median(rawTimes), storeMs: median(storeTimes), pairedRatio: median(paired) });
    log(`${operation.name}: fait`);
  }
  const counts = { sales: await database.sales.count(), saleItems: await database.saleItems.count(), products: SIZES.products };
  database.close();
  raw.close();
  return { userAgent: navigator.userAgent, counts, options: { scale, rounds, warmup, durability }, measures };
}

declare global {
  interface Window {
    runSalesBench: typeof run;
  }
}
window.runSalesBench = run;
document.body.dataset.ready = 'true';
