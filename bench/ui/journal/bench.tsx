// Benchmark page: the accounting screen over 200,000 journal entries in the program's database,
// timed from a period click or a search keystroke to the rendered totals and rows, against a bare
// loop that filters and totals the same records without rendering anything.
import '../../../ui/styles.css';
import { createRoot } from 'react-dom/client';
import { AccountingScreen } from '../../../ui/cash/AccountingScreen';
import { indexJournal, isInPeriod, journalSearchValues, loadJournal, type JournalPeriod } from '../../../ui/cash/journal';
import { db, formatAriary, matchesSearch, type FinancialTransaction } from '../../../ui/store';
import { buildJournal, ENTRY_COUNT } from './fixtures';

const log = (text: string) => console.log(`[bench] ${text}`);
const LABELS: Record<JournalPeriod, string> = { daily: 'Jour', weekly: 'Semaine', monthly: 'Mois', all: 'Tout' };

interface Expected {
  count: number;
  income: number;
  expense: number;
}

/** The plain way: every record tested with the shared search over freshly formatted texts. */
function bareLoop(entries: readonly FinancialTransaction[], period: JournalPeriod, search: string): Expected & { ms: number } {
  const start = performance.now();
  const now = new Date();
  let count = 0;
  let income = 0;
  let expense = 0;
  for (const entry of entries) {
    if (!isInPeriod(entry.date, period, now) || !matchesSearch(search, journalSearchValues(entry))) continue;
    count += 1;
    if (entry.type === 'RECETTE') income += entry.amount;
    else if (entry.type === 'DEPENSE') expense += entry.amount;
  }
  return { count, income, expense, ms: performance.now() - start };
}

const text = (testId: string) => document.querySelector(`[data-testid="${testId}"]`)?.textContent ?? '';
const rowCount = () => document.querySelector('[data-testid="journal-rows"]')?.childElementCount ?? -1;

function showsTotals(expected: Expected): boolean {
  return text('total-income') === formatAriary(expected.income) && text('total-expense') === formatAriary(expected.expense);
}

function showsList(expected: Expected): boolean {
  const rows = rowCount();
  const rowsOk = expected.count === 0 ? rows === 1 && text('journal-rows').startsWith('Aucune') : rows === expected.count;
  const caughtUp = document.querySelector('[aria-busy="true"]') === null;
  return rowsOk && caughtUp && showsTotals(expected);
}

/** The moment the page first satisfies `shows` after a DOM change, style and layout included. */
function whenShown(shows: () => boolean, timeoutMs = 300_000): Promise<number> {
  return new Promise((resolve, reject) => {
    const observer = new MutationObserver(() => {
      if (!shows()) return;
      void document.body.offsetHeight;
      const end = performance.now();
      observer.disconnect();
      clearTimeout(timer);
      resolve(end);
    });
    observer.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true, attributeFilter: ['aria-busy'] });
    const timer = setTimeout(() => {
      observer.disconnect();
      reject(new Error(`état attendu non atteint, lignes ${rowCount()}`));
    }, timeoutMs);
  });
}

const idle = () => new Promise((resolve) => setTimeout(resolve, 200));

function periodButton(period: JournalPeriod): HTMLButtonElement {
  const button = [...document.querySelectorAll('button')].find((b) => b.textContent === LABELS[period]);
  if (!button) throw new Error(`bouton ${LABELS[period]} absent`);
  return button;
}

function searchInput(): HTMLInputElement {
  return document.querySelector<HTMLInputElement>('input[placeholder^="Recherche"]')!;
}

function typeInto(input: HTMLInputElement, value: string): void {
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  setValue.call(input, value);
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

export interface Measure {
  action: string;
  rows: number;
  /** Until the three totals show the new figures. */
  totalsMs: number[];
  /** Until the totals and every row of the new list are shown. */
  screenMs: number[];
  bareMs: number[];
}

let current: { period: JournalPeriod; search: string } = { period: 'daily', search: '' };

async function timed(
  entries: readonly FinancialTransaction[],
  next: { period: JournalPeriod; search: string },
  act: () => void,
): Promise<{ totals: number; screen: number; bare: number; rows: number } | null> {
  const before = bareLoop(entries, current.period, current.search);
  const expected = bareLoop(entries, next.period, next.search);
  current = next;
  // A step that changes nothing on screen cannot be told from no render: not timed.
  if (before.count === expected.count && before.income === expected.income) {
    act();
    await idle();
    return null;
  }
  const totalsShown = whenShown(() => showsTotals(expected));
  const listShown = whenShown(() => showsList(expected));
  const start = performance.now();
  act();
  const totals = (await totalsShown) - start;
  const screen = (await listShown) - start;
  await idle();
  return { totals, screen, bare: expected.ms, rows: expected.count };
}

function record(measures: Map<string, Measure>, action: string, result: Awaited<ReturnType<typeof timed>>) {
  if (!result) return;
  const measure = measures.get(action) ?? { action, rows: result.rows, totalsMs: [], screenMs: [], bareMs: [] };
  measure.totalsMs.push(result.totals);
  measure.screenMs.push(result.screen);
  log(`${action}: ${result.rows} lignes, totaux ${result.totals.toFixed(1)} ms, liste ${result.screen.toFixed(1)} ms, boucle nue ${result.bare.toFixed(1)} ms`);
  measure.bareMs.push(result.bare);
  measures.set(action, measure);
}

async function run(rounds: number) {
  const entries = buildJournal(Date.now());
  await db.delete();
  await db.open();
  for (let i = 0; i < entries.length; i += 20_000) await db.financialTransactions.bulkAdd(entries.slice(i, i + 20_000));
  log(`données chargées: ${ENTRY_COUNT} écritures`);

  let start = performance.now();
  const loaded = await loadJournal(db);
  const queryMs = performance.now() - start;
  start = performance.now();
  indexJournal(loaded);
  const indexMs = performance.now() - start;
  log(`lecture ${queryMs.toFixed(0)} ms, préparation de la recherche ${indexMs.toFixed(0)} ms`);

  const first = bareLoop(loaded, 'daily', '');
  const firstShown = whenShown(() => showsList(first));
  start = performance.now();
  createRoot(document.getElementById('root')!).render(
    <div className="mx-auto max-w-[1400px] px-6 pt-6">
      <AccountingScreen />
    </div>,
  );
  const mountMs = (await firstShown) - start;
  await idle();
  log(`écran affiché en ${mountMs.toFixed(0)} ms`);

  const measures = new Map<string, Measure>();
  const cycle: JournalPeriod[] = ['weekly', 'monthly', 'all', 'daily'];
  for (let round = 0; round < rounds; round += 1) {
    for (const period of cycle) {
      const from = current.period;
      record(measures, `période ${LABELS[from]} -> ${LABELS[period]}`, await timed(loaded, { period, search: '' }, () => periodButton(period).click()));
    }
    log(`périodes ${round + 1} faites`);
  }

  const typed = 'loyer 2';
  for (const period of ['daily', 'monthly', 'all'] as JournalPeriod[]) {
    if (current.period !== period) await timed(loaded, { period, search: '' }, () => periodButton(period).click());
    for (let round = 0; round < rounds; round += 1) {
      for (let i = 1; i <= typed.length; i += 1) {
        const query = typed.slice(0, i);
        record(measures, `frappe ${LABELS[period]} «${query}»`, await timed(loaded, { period, search: query }, () => typeInto(searchInput(), query)));
      }
      record(measures, `frappe ${LABELS[period]} effacer`, await timed(loaded, { period, search: '' }, () => typeInto(searchInput(), '')));
    }
    log(`frappes sur ${LABELS[period]} faites`);
  }
  return { userAgent: navigator.userAgent, entries: ENTRY_COUNT, queryMs, indexMs, mountMs, measures: [...measures.values()] };
}

declare global {
  interface Window {
    runJournalBench: (rounds?: number) => ReturnType<typeof run>;
  }
}

window.runJournalBench = (rounds = 3) => run(rounds);
document.body.dataset.ready = 'true';
