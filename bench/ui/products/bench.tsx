// Benchmark page: the products screen against a bare rendering of the same data, with 5,000
// products and 50,000 movements in the program's database.
import '../../../ui/styles.css';
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import { ProductsScreen } from '../../../ui/products/ProductsScreen';
import { catalogueSearchValues, filterBySearch, joinedSearchText } from '../../../ui/products/productsView';
import { db } from '../../../ui/store';
import { BareList } from './BareList';
import { buildCatalogue, SIZES } from './fixtures';

type View = 'none' | 'screen' | 'bare';

export interface BenchReport {
  userAgent: string;
  sizes: typeof SIZES;
  queryMs: { products: number; movements: number };
  switchMs: { screen: number[]; bare: number[] };
  keystrokes: Array<{ query: string; screenCount: number; bareCount: number; screenMs: number[]; bareMs: number[] }>;
  clearMs: { screen: number[]; bare: number[] };
}

const log = (text: string) => console.log(`[bench] ${text}`);
let showView: (view: View) => void = () => {};

function Host() {
  const [view, setView] = useState<View>('none');
  showView = setView;
  return (
    <div className="mx-auto max-w-[1400px] px-6 pt-6">
      {view === 'screen' && <ProductsScreen />}
      {view === 'bare' && <BareList />}
    </div>
  );
}

/**
 * Resolves with the moment the page first satisfies `condition` after a DOM change, style and
 * layout included (the read of offsetHeight forces them), so frame timing does not blur it.
 */
function whenRendered(condition: () => boolean, timeoutMs = 60_000): Promise<number> {
  return new Promise((resolve, reject) => {
    const observer = new MutationObserver(() => {
      if (!condition()) return;
      void document.body.offsetHeight;
      const end = performance.now();
      observer.disconnect();
      clearTimeout(timer);
      resolve(end);
    });
    observer.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true, attributeFilter: ['data-hidden'] });
    const timer = setTimeout(() => {
      observer.disconnect();
      reject(new Error('rendu non atteint'));
    }, timeoutMs);
  });
}

// Rows that a search hides stay in the catalogue, marked data-hidden.
const rowCount = (testId: string) =>
  document.querySelector(`[data-testid="${testId}"]`)?.querySelectorAll('tr, [role="row"]:not([data-hidden])').length ?? -1;
const counterText = () => document.querySelector('[data-testid="catalogue-count"]')?.textContent ?? '';
const idle = () => new Promise((resolve) => setTimeout(resolve, 150));

async function switchTo(view: View, expectedRows: number): Promise<number> {
  showView('none');
  await idle();
  const rendered = whenRendered(() => rowCount('catalogue-rows') === expectedRows && rowCount('history-rows') === 120);
  const start = performance.now();
  showView(view);
  return (await rendered) - start;
}

function typeInto(input: HTMLInputElement, text: string): void {
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  setValue.call(input, text);
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

async function keystroke(input: HTMLInputElement, text: string, expected: number, screen: boolean): Promise<number> {
  const counted = screen ? `${expected} RÉFÉRENCES` : String(expected);
  const rendered = whenRendered(() => counterText() === counted && rowCount('catalogue-rows') === expected);
  const start = performance.now();
  typeInto(input, text);
  const time = (await rendered) - start;
  await idle();
  return time;
}

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

async function run(rounds = 5): Promise<BenchReport> {
  const data = buildCatalogue();
  await db.delete();
  await db.open();
  await db.products.bulkAdd(data.products);
  await db.stockMovements.bulkAdd(data.stockMovements);
  log(`données chargées: ${data.products.length} produits, ${data.stockMovements.length} mouvements`);

  let start = performance.now();
  await db.products.toArray();
  const productsQuery = performance.now() - start;
  start = performance.now();
  await db.stockMovements.orderBy('date').reverse().toArray();
  const movementsQuery = performance.now() - start;

  const report: BenchReport = {
    userAgent: navigator.userAgent,
    sizes: SIZES,
    queryMs: { products: productsQuery, movements: movementsQuery },
    switchMs: { screen: [], bare: [] },
    keystrokes: [],
    clearMs: { screen: [], bare: [] },
  };

  for (let round = 0; round < rounds; round += 1) {
    const order: Array<'screen' | 'bare'> = round % 2 ? ['bare', 'screen'] : ['screen', 'bare'];
    for (const view of order) report.switchMs[view].push(await switchTo(view, SIZES.products));
    log(`bascule ${round + 1}: écran ${report.switchMs.screen.at(-1)!.toFixed(0)} ms, liste nue ${report.switchMs.bare.at(-1)!.toFixed(0)} ms`);
  }

  // The queries typed one key at a time; counts as each side's own search gives them.
  const typed = 'huile coco 2';
  const searchable = data.products.map((item) => ({ item, text: joinedSearchText(catalogueSearchValues(item)) }));
  const steps = Array.from({ length: typed.length }, (_, i) => typed.slice(0, i + 1)).map((query) => ({
    query,
    screenCount: filterBySearch(searchable, query).length,
    bareCount: data.products.filter((p) => p.name.toLowerCase().includes(query.trim().toLowerCase())).length,
    screenMs: [] as number[],
    bareMs: [] as number[],
  }));
  report.keystrokes = steps;
  for (let round = 0; round < 3; round += 1) {
    for (const view of ['screen', 'bare'] as const) {
      await switchTo(view, SIZES.products);
      const input = document.querySelector<HTMLInputElement>(
        view === 'screen' ? 'input[aria-label="Recherche produits cosmétiques"]' : 'input[aria-label="bare-search"]',
      )!;
      let previous = SIZES.products;
      for (const step of steps) {
        const expected = view === 'screen' ? step.screenCount : step.bareCount;
        // An unchanged count cannot be told from no render at all: such steps are typed, not timed.
        if (expected === previous) {
          typeInto(input, step.query);
          await idle();
        } else {
          (view === 'screen' ? step.screenMs : step.bareMs).push(await keystroke(input, step.query, expected, view === 'screen'));
        }
        previous = expected;
      }
      report.clearMs[view].push(await keystroke(input, '', SIZES.products, view === 'screen'));
    }
    log(`recherche ${round + 1} faite`);
  }
  showView('none');
  return report;
}

declare global {
  interface Window {
    runProductsBench: (rounds?: number) => Promise<BenchReport & { medians: Record<string, number> }>;
  }
}

window.runProductsBench = async (rounds) => {
  const report = await run(rounds);
  const screenKeys = report.keystrokes.flatMap((k) => k.screenMs);
  const bareKeys = report.keystrokes.flatMap((k) => k.bareMs);
  return {
    ...report,
    medians: {
      switchScreen: median(report.switchMs.screen),
      switchBare: median(report.switchMs.bare),
      keyScreen: median(screenKeys),
      keyScreenMax: Math.max(...screenKeys),
      keyBare: median(bareKeys),
      keyBareMax: Math.max(...bareKeys),
      clearScreen: median(report.clearMs.screen),
      clearBare: median(report.clearMs.bare),
    },
  };
};

createRoot(document.getElementById('root')!).render(<Host />);
document.body.dataset.ready = 'true';

