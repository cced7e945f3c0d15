// The timed steps every screen's benchmark is made of: a tab switch, the keystrokes of a search,
// a write, a scroll.
import type { Figure } from './bench';
import { bare, clickTab, LongTasks, profiled, scrollThrough, settle, sleep, timed, timedSpan, typeInto, WriteTransactions } from './driver';

/**
 * A tab switch, from another tab: once while the screen's tables may still be loading, then again.
 * `onFirstVisit` runs as soon as the first visit shows the screen, before anything settles (a
 * search typed at once, while the screen still works out what it derives in the background).
 */
export async function tabSwitches(
  screen: string,
  tab: string,
  shows: () => boolean,
  bareMs: number,
  from = 'dashboard',
  onFirstVisit?: () => Promise<Figure[]>,
): Promise<Figure[]> {
  const figures: Figure[] = [];
  for (const visit of ['first visit', 'next visit']) {
    const then = visit === 'first visit' ? onFirstVisit : undefined;
    clickTab(from);
    await settle(800);
    const ms = await profiled(`${screen}: ${visit}`, async () => {
      const shown = await timed(() => clickTab(tab), shows, `${screen} : ${visit}`);
      if (!then) await settle(800);
      return shown;
    });
    figures.push({ screen, measure: `tab switch to the screen usable (${visit})`, kind: 'tab', ms, bareMs });
    if (then) {
      figures.push(...(await then()));
      await settle(800);
    }
  }
  return figures;
}

export interface Search<T> {
  measure: string;
  field: () => HTMLInputElement;
  query: string;
  /** The screen's answer to a query worked out without the screen (a bare pass). */
  expected: (query: string) => T;
  /** Whether the screen shows that answer. */
  shows: (expected: T) => boolean;
  same?: (a: T, b: T) => boolean;
}

/** The queries typed one character at a time, then cleared, each with its bare answer. */
export interface PlannedSearch<T> {
  search: Search<T>;
  steps: Array<{ query: string; bareMs: number; result: T }>;
  empty: T;
}

/**
 * Works out the answer to each keystroke of a search before any typing: a pass over a few years
 * of records is a long task of the benchmark's own, not of the screen.
 */
export function planSearch<T>(search: Search<T>): PlannedSearch<T> {
  const queries = [...Array.from({ length: search.query.length }, (_, i) => search.query.slice(0, i + 1)), ''];
  const steps = queries.map((query) => {
    const { ms: bareMs, result } = bare(() => search.expected(query), 3);
    return { query, bareMs, result };
  });
  return { search, steps, empty: bare(() => search.expected(''), 1).result };
}

/**
 * Types a planned search into its field; each keystroke is timed to the filtered list, against
 * the bare pass that finds the same rows. Keystrokes that leave the shown answer as it was cannot
 * be told from no work and are not timed. `when` names the moment of the typing in the figures.
 */
export async function typeSearch<T>(screen: string, { search, steps, empty }: PlannedSearch<T>, when = ''): Promise<Figure[]> {
  const same = search.same ?? ((a: T, b: T) => JSON.stringify(a) === JSON.stringify(b));
  const field = search.field();
  const times: number[] = [];
  const bares: number[] = [];
  let shown = empty;
  const longTasks = new LongTasks();
  const measure = `${search.measure}${when}`;
  // The typing starts once what is on screen has been painted: no keystroke can come sooner, and
  // the task that drew the screen is the tab switch's figure, not the typing's.
  await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  const longest = await profiled(`${screen}: ${measure}`, async () => {
    longTasks.start();
    for (const { query, bareMs, result } of steps) {
      if (same(result, shown)) {
        typeInto(field, query);
        await sleep(300);
        continue;
      }
      shown = result;
      times.push(await timed(() => typeInto(field, query), () => search.shows(result), `${screen} : frappe «${query}»`));
      bares.push(bareMs);
      await sleep(250);
    }
    return longTasks.stop();
  });
  return [
    { screen, measure: `${measure}: keystroke to the filtered list (slowest)`, kind: 'key', ms: Math.max(...times), bareMs: Math.max(...bares), note: `${times.length} keystrokes of «${search.query}»` },
    { screen, measure: `${measure}: longest main-thread task while typing`, kind: 'task', ms: longest },
  ];
}

/** A search typed once the screen has settled. */
export async function searchKeystrokes<T>(screen: string, search: Search<T>, plan = planSearch(search)): Promise<Figure[]> {
  await settle();
  return typeSearch(screen, plan);
}

/** How the figures of a search typed as soon as the screen shows are named. */
export const RIGHT_AFTER_OPENING = ' right after the screen opens';

/** Scrolls a list from top to bottom and back, and reports the longest task meanwhile. */
export async function scrolling(screen: string, measure: string, list: string): Promise<Figure> {
  const element = document.querySelector(`[data-testid="${list}"]`);
  if (!element) throw new Error(`liste ${list} absente`);
  const longTasks = new LongTasks();
  longTasks.start();
  await scrollThrough(element);
  return { screen, measure: `${measure}: longest main-thread task while scrolling`, kind: 'task', ms: await longTasks.stop() };
}

/**
 * One write made through the screen, timed from the start of its transaction (the first read-write
 * transaction after the click) to every view showing it; the time from the click is in the note.
 */
export async function write(screen: string, measure: string, act: () => void, shows: () => boolean, bareMs: number): Promise<Figure> {
  const transactions = new WriteTransactions();
  let fromClick = 0;
  let spans = '';
  const ms = await profiled(`${screen}: ${measure}`, async () => {
    transactions.mark();
    const { start, end } = await timedSpan(act, shows, `${screen} : ${measure}`);
    fromClick = end - start;
    const began = transactions.first();
    await settle();
    spans = transactions.spans(began ?? start);
    return began === undefined || began > end ? fromClick : end - began;
  });
  return {
    screen, measure: `${measure}: transaction start to every open view updated`, kind: 'write', ms, bareMs,
    note: `${fromClick.toFixed(0)} ms from the click${spans ? `; write transactions opened–committed at ${spans} ms` : ''}`,
  };
}
