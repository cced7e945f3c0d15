// The benchmark's side inside the page: evaluated in the interface's page by the runner, it fills
// the database with the five-year shop and runs every screen's timed steps.
import type { Figure } from './bench';
import { fillShop, readTables } from './fill';
import type { FixtureInfo, FixtureTable } from './fixture';
import { SCREENS } from './screens';
import { DASHBOARD_TABLES, FIGURE_IDS, startFigure } from './screens/dashboard';
import { addFirstTile } from './screens/sales';
import { button, byTestId, clickTab, timed } from './driver';

const log = (text: string) => console.log(`[banc] ${text}`);

async function runScreens(only?: readonly string[]): Promise<Figure[]> {
  const figures: Figure[] = [];
  for (const screen of SCREENS) {
    if (only && !only.includes(screen.tab)) continue;
    log(`${screen.screen} : lecture des tables ${screen.tables.join(', ')}`);
    const tables = await readTables(screen.tables as FixtureTable[]);
    log(`${screen.screen} : mesures`);
    try {
      figures.push(...(await screen.run({ tables, log })));
    } catch (error) {
      // One screen that fails its steps is reported as missed; the others still run.
      log(`${screen.screen} : échec : ${String(error)}`);
      figures.push({ screen: screen.screen, measure: 'its timed steps', kind: 'tab', ms: Infinity, note: `failed: ${String(error)}` });
    }
  }
  return figures;
}

/** The JavaScript heap in use, in MiB, where the engine tells it. */
function heapMiB(): number | undefined {
  const memory = (performance as { memory?: { usedJSHeapSize: number } }).memory;
  return memory ? memory.usedJSHeapSize / 2 ** 20 : undefined;
}

/** When the start screen showed its right figures, from what the start probe recorded. */
async function start(timeline: ReadonlyArray<{ t: number; texts: string[] }>) {
  const tables = await readTables(DASHBOARD_TABLES);
  return startFigure(tables as never, timeline);
}

/** Opens the quick sale and waits for its tiles. */
async function openSaleScreen(): Promise<void> {
  await timed(() => clickTab('pos'), () => (byTestId('product-tiles')?.childElementCount ?? 0) > 0, 'vente rapide');
}

/** Posts `count` sales of one unit one after another; answers each one's time to its success screen. */
async function postSales(count: number): Promise<number[]> {
  const times: number[] = [];
  for (let i = 0; i < count; i += 1) {
    await addFirstTile();
    times.push(await timed(() => button('Valider la Transaction').click(), () => document.body.textContent!.includes('Vente Validée !'), 'vente'));
    await timed(() => button('Nouvelle Vente').click(), () => (byTestId('product-tiles')?.childElementCount ?? 0) > 0, 'nouvelle vente');
  }
  return times;
}

const api = {
  openSaleScreen,
  postSales,
  fill: (info: FixtureInfo) => fillShop(info, log),
  run: runScreens,
  start,
  figureIds: FIGURE_IDS,
  heapMiB,
};

declare global {
  interface Window {
    shopBench: typeof api;
  }
}
window.shopBench = api;
