// Benchmark page: the dashboard over a large shop in the program's database, timed from mounting
// the screen to every figure shown, and from a sale posted (one transaction over the tables a
// posting writes) to the figures updated; each against a bare pass that works the same figures
// out of the whole arrays in memory, without the store or rendering.
import '../../../ui/styles.css';
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import { DashboardScreen } from '../../../ui/dashboard/DashboardScreen';
import { localDayOf } from '../../../ui/dashboard/dayRanges';
import { clientDebtInSpan, salesInSpan, totalStockValue } from '../../../ui/dashboard/figures';
import { lowStockProducts } from '../../../ui/dashboard/lowStock';
import { recentSaleReference } from '../../../ui/dashboard/recentSales';
import { stockValueAt } from '../../../ui/dashboard/stockValue';
import { db, formatAriary, todayIsoDate, type Sale } from '../../../ui/store';
import { buildShop, SIZES, type Shop } from './fixtures';

const log = (text: string) => console.log(`[bench] ${text}`);

interface Expected {
  figures: Record<string, number>;
  references: string[];
  lowCount: number;
}

/** The figures the plain way: one pass over each whole array, as if every table were held in memory. */
function barePass(shop: Shop, day: string): Expected & { ms: number } {
  const start = performance.now();
  const span = localDayOf(day);
  const daySales = salesInSpan(shop.sales, span);
  const stock = stockValueAt(day, shop.products, shop.stockMovements);
  const newest: Shop['sales'] = [];
  const before = (a: Shop['sales'][number], b: Shop['sales'][number]) => a.date.getTime() > b.date.getTime() || (a.date.getTime() === b.date.getTime() && a.id < b.id);
  for (const sale of shop.sales) {
    if (newest.length === 5 && !before(sale, newest[4])) continue;
    let at = newest.length;
    while (at > 0 && before(sale, newest[at - 1])) at -= 1;
    newest.splice(at, 0, sale);
    if (newest.length > 5) newest.pop();
  }
  const figures = {
    'today-sales': daySales.amount,
    'today-profit': daySales.profit,
    'day-stock-value': stock,
    'customer-credits': clientDebtInSpan(shop.credits, span, true),
    'total-stock-value': totalStockValue(shop.products),
    'range-sales': daySales.amount,
    'range-profit': daySales.profit,
    'range-stock-value': stock,
    'range-debt': clientDebtInSpan(shop.credits, span, false),
  };
  const lowCount = lowStockProducts(shop.products).length;
  return { figures, references: newest.map((sale) => recentSaleReference(sale.id)), lowCount, ms: performance.now() - start };
}

function shows(expected: Expected): boolean {
  for (const [testId, value] of Object.entries(expected.figures)) {
    if (document.querySelector(`[data-testid="${testId}"]`)?.textContent !== formatAriary(value)) return false;
  }
  const refs = [...document.querySelectorAll('[data-testid="recent-sales"] tr')].map((row) => row.firstElementChild?.textContent);
  if (refs.join() !== expected.references.join()) return false;
  const low = document.querySelector('[data-testid="low-stock-list"] [data-row-count]')?.getAttribute('data-row-count');
  return Number(low ?? 0) === expected.lowCount;
}

/** The moment the page first shows `expected` after a DOM change, style and layout included. */
function whenShown(expected: Expected, timeoutMs = 120_000): Promise<number> {
  return new Promise((resolve, reject) => {
    const check = () => {
      if (!shows(expected)) return false;
      void document.body.offsetHeight;
      observer.disconnect();
      clearTimeout(timer);
      resolve(performance.now());
      return true;
    };
    const observer = new MutationObserver(check);
    observer.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true });
    const timer = setTimeout(() => {
      observer.disconnect();
      reject(new Error('chiffres attendus non affichés'));
    }, timeoutMs);
    check();
  });
}

let show: (on: boolean) => void = () => {};
function Host() {
  const [on, setOn] = useState(false);
  show = setOn;
  return <div className="mx-auto max-w-[1400px] px-6 pt-6">{on && <DashboardScreen onNavigate={() => {}} />}</div>;
}

const idle = (ms = 200) => new Promise((resolve) => setTimeout(resolve, ms));

type Posting = () => Promise<void>;

/**
 * A sale of two lines now: changes the arrays as the posting will change the tables, and gives
 * back the posting itself, which writes what a posting writes in one transaction.
 */
function prepareSale(shop: Shop, id: number): Posting {
  const now = new Date();
  const lines = [shop.products[id % shop.products.length], shop.products[(id * 7 + 3) % shop.products.length]].map((product, i) => {
    const quantity = i + 1;
    const previousStock = product.currentStock;
    product.currentStock = previousStock - quantity;
    const movement = {
      id: shop.stockMovements.length + 1, productId: product.id, date: now, quantityAdded: quantity, type: 'OUT' as const,
      previousStock, newStock: product.currentStock, costPriceAtTime: product.buyPrice, comment: `Vente #${id}`,
    };
    shop.stockMovements.push(movement);
    return { product, quantity, movement };
  });
  const sale: Sale & { id: number } = {
    id, date: now, totalAmount: lines.reduce((sum, l) => sum + l.product.sellPrice * l.quantity, 0),
    totalProfit: lines.reduce((sum, l) => sum + (l.product.sellPrice - l.product.buyPrice) * l.quantity, 0),
    isSpecialCustomerProfit: false, paymentMethod: 'ESPECE', isCredit: false, shiftId: 1,
  };
  shop.sales.push(sale);
  return () =>
    db.transaction('rw', [db.sales, db.saleItems, db.products, db.stockMovements, db.financialTransactions], async () => {
      await db.sales.add(sale);
      for (const { product, quantity, movement } of lines) {
        await db.saleItems.add({
          saleId: id, productId: product.id, quantity, priceAtSale: product.sellPrice, costAtSale: product.buyPrice,
          profitAtSale: (product.sellPrice - product.buyPrice) * quantity,
        });
        await db.products.update(product.id, { currentStock: product.currentStock, lastUpdated: now });
        await db.stockMovements.add(movement);
      }
      await db.financialTransactions.add({
        date: now, type: 'RECETTE', amount: sale.totalAmount, category: 'VENTE', description: `Vente #${id}`,
        referenceId: id, referenceType: 'SALE', shiftId: 1,
      });
    });
}

async function run(rounds: number) {
  const shop = buildShop(Date.now());
  await db.delete();
  await db.open();
  const load = async <T,>(table: { bulkAdd: (rows: T[]) => Promise<unknown> }, rows: T[]) => {
    for (let i = 0; i < rows.length; i += 20_000) await table.bulkAdd(rows.slice(i, i + 20_000));
  };
  await load(db.products, shop.products);
  await load(db.sales, shop.sales);
  await load(db.saleItems, shop.saleItems);
  await load(db.stockMovements, shop.stockMovements);
  await load(db.credits, shop.credits);
  log(`données chargées: ${JSON.stringify(SIZES)}`);

  let start = performance.now();
  await Promise.all([db.sales.toArray(), db.stockMovements.toArray(), db.credits.toArray(), db.products.toArray()]);
  const wholeTablesMs = performance.now() - start;
  log(`lecture des quatre tables entières: ${wholeTablesMs.toFixed(0)} ms`);

  createRoot(document.getElementById('root')!).render(<Host />);
  await idle();
  const day = todayIsoDate();
  const openMs: number[] = [];
  const openBareMs: number[] = [];
  for (let round = 0; round < rounds; round += 1) {
    const expected = barePass(shop, day);
    openBareMs.push(expected.ms);
    const shown = whenShown(expected);
    start = performance.now();
    show(true);
    openMs.push((await shown) - start);
    await idle();
    log(`ouverture ${round + 1}: ${openMs[round].toFixed(1)} ms (passe nue ${expected.ms.toFixed(1)} ms)`);
    show(false);
    await idle();
  }

  show(true);
  await whenShown(barePass(shop, day));
  await idle(500);
  const writeMs: number[] = [];
  const writeBareMs: number[] = [];
  for (let round = 0; round < rounds * 2; round += 1) {
    const post = prepareSale(shop, SIZES.sales + 1 + round);
    const expected = barePass(shop, day);
    writeBareMs.push(expected.ms);
    const shown = whenShown(expected);
    start = performance.now();
    await post();
    writeMs.push((await shown) - start);
    await idle();
    log(`vente ${round + 1}: chiffres à jour en ${writeMs[round].toFixed(1)} ms (passe nue ${expected.ms.toFixed(1)} ms)`);
  }
  return { userAgent: navigator.userAgent, sizes: SIZES, wholeTablesMs, openMs, openBareMs, writeMs, writeBareMs };
}

declare global {
  interface Window {
    runDashboardBench: (rounds?: number) => ReturnType<typeof run>;
  }
}
window.runDashboardBench = (rounds = 5) => run(rounds);
document.body.dataset.ready = 'true';
