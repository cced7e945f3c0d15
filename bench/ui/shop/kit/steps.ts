// The timed steps every screen's benchmark is made of: a tab switch, the keystrokes of a search,
// a write, a scroll.
import type { Figure } from './bench';
import { bare, clickTab, LongTasks, scrollThrough, settle, sleep, timed, typeInto } from './driver';

/** A tab switch, from another tab: once while the screen's tables may still be loading, then again. */
export async function tabSwitches(screen: string, tab: string, shows: () => boolean, bareMs: number, from = 'dashboard'): Promise<Figure[]> {
  const figures: Figure[] = [];
  for (const visit of ['first visit', 'next visit']) {
    clickTab(from);
    await settle(800);
    const ms = await timed(() => clickTab(tab), shows, `${screen} : ${visit}`);
    figures.push({ screen, measure: `tab switch to the screen usable (${visit})`, kind: 'tab', ms, bareMs });
    await settle(800);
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

/**
 * Types the query one character at a time, then clears it; each keystroke is timed to the
 * filtered list, against the bare pass that finds the same rows. Keystrokes that leave the shown
 * answer as it was cannot be told from no work and are not timed.
 */
export async function searchKeystrokes<T>(screen: string, search: Search<T>): Promise<Figure[]> {
  const same = search.same ?? ((a: T, b: T) => JSON.stringify(a) === JSON.stringify(b));
  const field = search.field();
  const times: number[] = [];
  const bares: number[] = [];
  let shown = bare(() => search.expected(''), 1).result;
  const steps = [...Array.from({ length: search.query.length }, (_, i) => search.query.slice(0, i + 1)), ''];
  // The bare passes run before the typing: a pass over a few years of records is a long task of
  // the benchmark's own, not of the screen.
  const answers = steps.map((query) => bare(() => search.expected(query), 3));
  await settle();
  const longTasks = new LongTasks();
  longTasks.start();
  for (const [step, query] of steps.entries()) {
    const { ms: bareMs, result } = answers[step];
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
  const longest = await longTasks.stop();
  return [
    { screen, measure: `${search.measure}: keystroke to the filtered list (slowest)`, kind: 'key', ms: Math.max(...times), bareMs: Math.max(...bares), note: `${times.length} keystrokes of «${search.query}»` },
    { screen, measure: `${search.measure}: longest main-thread task while typing`, kind: 'task', ms: longest },
  ];
}

/** Scrolls a list from top to bottom and back, and reports the longest task meanwhile. */
export async function scrolling(screen: string, measure: string, list: string): Promise<Figure> {
  const element = document.querySelector(`[data-testid="${list}"]`);
  if (!element) throw new Error(`liste ${list} absente`);
  const longTasks = new LongTasks();
  longTasks.start();
  await scrollThrough(element);
  return { screen, measure: `${measure}: longest main-thread task while scrolling`, kind: 'task', ms: await longTasks.stop() };
}

/** One write made through the screen, timed from the last click to every view showing it. */
export async function write(screen: string, measure: string, act: () => void, shows: () => boolean, bareMs: number): Promise<Figure> {
  const ms = await timed(act, shows, `${screen} : ${measure}`);
  await settle();
  return { screen, measure: `${measure}: to every open view updated`, kind: 'write', ms, bareMs };
}
