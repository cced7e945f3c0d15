// The benchmark's side inside the page: evaluated in the interface's page by the runner, it fills
// the database with the five-year shop and runs every screen's timed steps.
import type { Figure } from './bench';
import { fillShop, readTables } from './fill';
import type { FixtureInfo, FixtureTable } from './fixture';
import { SCREENS } from './screens';
import { DASHBOARD_TABLES, FIGURE_IDS, startFigure } from './screens/dashboard';

const log = (text: string) => console.log(`[banc] ${text}`);

async function runScreens(only?: readonly string[]): Promise<Figure[]> {
  const figures: Figure[] = [];
  for (const screen of SCREENS) {
    if (only && !only.includes(screen.tab)) continue;
    log(`${screen.screen} : lecture des tables ${screen.tables.join(', ')}`);
    const tables = await readTables(screen.tables as FixtureTable[]);
    log(`${screen.screen} : mesures`);
    figures.push(...(await screen.run({ tables, log })));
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

const api = {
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
