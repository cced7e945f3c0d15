// The start on the five-year shop, in the state a shop leaves its store in: as the fill left it,
// after days of use (each day a few dozen sales, then the program closed), and after a hard stop
// (the process killed after the day's last sale). For each state, the program's start to the
// dashboard's right figures against a bare Qt WebEngine view opening the same store (the same
// interface files from memory, no bridge, no host scripts): the floor, alternated in the same run,
// each start on a fresh copy of the same store. The store's files and the engine's own LevelDB
// LOG are printed before and after each start.
// Exit status 1 when a start misses 2 s, or 1.15 times its floor.
//   START_ROUNDS=3  START_DAYS=5  START_DAY_SALES=40
//   START_HOME=<home folder of a shell profile>: that store instead of the prepared one
//   START_LONG_DAY_MINUTES=61: one more state, a day of use that long, closed through the window:
//   the engine compacts a store only when its page has closed, at most every one to three days
//   and not within the first 5 to 60 minutes (a random time) of the process.
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { SHELL_BINARY, TEST_SHELL_BINARY, startShell } from './engines.mjs';
import { log, preparedProfile, skipSockets } from './prepare.mjs';
import { describe, lastOpen, logTime, storeState } from './store_state.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const ROUNDS = Number(process.env.START_ROUNDS ?? 3);
const DAYS = Number(process.env.START_DAYS ?? 5);
const DAY_SALES = Number(process.env.START_DAY_SALES ?? 40);
const LONG_DAY_MINUTES = Number(process.env.START_LONG_DAY_MINUTES ?? 0);
const TARGET_MS = 2_000;
const FLOOR_RATIO = 1.15;
const BARE_VIEW = process.env.VELORANE_BARE_VIEW ?? path.join(path.dirname(SHELL_BINARY), 'bench/velorane-bare-view');
const DIST = fileURLToPath(new URL('../../../ui/dist', import.meta.url));
const kit = readFileSync(path.join(here, 'dist/kit.js'), 'utf8');
const PROFILE = '.local/share/com.tarkelo.velorane/EBWebView';
const STORE = `${PROFILE}/IndexedDB/velorane_localhost_0.indexeddb.leveldb`;
const FIGURE_IDS = ['today-sales', 'today-profit', 'day-stock-value', 'customer-credits', 'total-stock-value', 'range-sales', 'range-profit', 'range-stock-value', 'range-debt'];

// Put into the page as soon as the debugging port gives it: what the figures show from then on,
// with the page's clock (the first entry is what they showed when it was put in).
const probe = (ids) => {
  const texts = () => ids.map((id) => document.querySelector(`[data-testid="${id}"]`)?.textContent ?? '');
  const timeline = (window.__startTimeline = [{ t: performance.now(), texts: texts() }]);
  let last = timeline[0].texts.join('|');
  new MutationObserver(() => {
    const now = texts();
    if (now.join('|') !== last) { last = now.join('|'); timeline.push({ t: performance.now(), texts: now }); }
  }).observe(document, { childList: true, subtree: true, characterData: true });
};

// Quiet for `quietMs`, and showing the right figures once they are known: on a loaded machine
// the store's open alone can leave the screen unchanged for longer than that.
async function settled(page, expected, quietMs = 3_000, timeoutMs = 120_000) {
  const began = Date.now();
  for (;;) {
    const { last, now, shown } = await page.evaluate((texts) => ({
      last: window.__startTimeline.at(-1).t,
      now: performance.now(),
      shown: texts === undefined || window.__startTimeline.some((entry) => entry.texts.join('|') === texts.join('|')),
    }), expected);
    if (now - last > quietMs && shown) return;
    // Quiet but never right: the start is counted as never showing them.
    if (Date.now() - began > timeoutMs && now - last > quietMs) return;
    if (Date.now() - began > timeoutMs) throw new Error('the start screen never settled');
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

const copyOf = (folder) => {
  const copy = mkdtempSync(path.join(tmpdir(), 'shop-start-'));
  cpSync(folder, copy, { recursive: true, filter: skipSockets });
  return copy;
};

/**
 * One start on a fresh copy of `state`: process start to the right figures, in ms. The right
 * figures are worked out from the records once per state (`expected`, filled in by the first
 * start): reading the tables again costs more than a start.
 */
async function startOnce(state, program, expected) {
  const home = copyOf(state);
  const options = program === 'bare' ? { binary: BARE_VIEW, args: [DIST, path.join(home, PROFILE), 'velorane'] } : {};
  let session;
  try {
    session = await startShell(home, options);
    await session.page.evaluate(probe, FIGURE_IDS);
    const origin = await session.page.evaluate(() => performance.timeOrigin);
    await settled(session.page, expected.texts ?? undefined);
    const timeline = await session.page.evaluate(() => window.__startTimeline);
    if (expected.texts === undefined) {
      await session.page.evaluate(kit);
      const { shownAt } = await session.page.evaluate(() => window.shopBench.start(window.__startTimeline));
      expected.texts = timeline.find((entry) => entry.t === shownAt)?.texts ?? null;
    }
    const shown = expected.texts ? timeline.find((entry) => entry.texts.join('|') === expected.texts.join('|')) : undefined;
    const processMs = origin - session.startedAt;
    // The store's files once the engine is closed: while it runs, its compactions replace them.
    await session.close();
    const open = lastOpen(path.join(home, STORE));
    return { ms: shown === undefined ? Infinity : processMs + shown.t, processMs, early: shown !== undefined && shown === timeline[0], recovery: recoverySpan(open, session.startedAt), after: describe(storeState(path.join(home, STORE), { scopes: program === 'shell' })), open };
  } finally {
    await session?.close();
    rmSync(home, { recursive: true, force: true });
  }
}

/** When the store's own open began and ended (MANIFEST read, log replayed), from the process start. */
function recoverySpan(open, startedAt) {
  const began = open.find((line) => /Reusing MANIFEST|Recovering log/.test(line));
  const ended = open.findLast((line) => /Reusing old log|Level-0 table #\d+: \d+ bytes|Delete type=0/.test(line)) ?? began;
  if (!began) return undefined;
  return { from: logTime(began) - startedAt, to: logTime(ended) - startedAt };
}

/**
 * A day of use on `home`: the program started, `sales` sales posted, then closed (as the system
 * does at a session's end), killed, or left open until `minutes` have passed and closed through
 * its window; for that one, how long the process stayed after its window closed.
 */
async function dayOfUse(home, sales, ending, minutes = 0) {
  const script = path.join(home, 'dialog-script.json');
  writeFileSync(script, JSON.stringify({ message: Array(sales * 3 + 10).fill('Yes') }));
  const session = await startShell(home, { binary: TEST_SHELL_BINARY, env: { VELORANE_TEST_DIALOG_SCRIPT: script, VELORANE_TEST_DIALOG_LOG: '/dev/null' } });
  try {
    await session.page.evaluate(kit);
    await session.page.evaluate(() => window.shopBench.openSaleScreen());
    // The tiles are there before the stock is known: a sale waits for one it can sell.
    await session.page.waitForFunction(() => document.querySelector('[data-testid="product-tiles"] button:not([disabled])'), null, { timeout: 180_000, polling: 250 });
    log(`  the day's sales can begin`);
    await session.page.evaluate((count) => window.shopBench.postSales(count), sales);
    log(`  ${sales} sales posted`);
    if (ending === 'window') {
      await new Promise((resolve) => setTimeout(resolve, Math.max(0, session.startedAt + minutes * 60_000 - Date.now())));
      const closedAt = Date.now();
      await session.page.evaluate(() => window.__VELORANE_HOST__.invoke('plugin:window|close', { label: 'main' })).catch(() => undefined);
      await session.exited;
      log(`  closed through its window after ${minutes} minutes: the process ended ${((Date.now() - closedAt) / 1000).toFixed(1)} s later`);
    }
  } finally {
    if (ending === 'kill') await session.kill();
    else await session.close();
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const figure = (value) => (Number.isFinite(value) ? `${value.toFixed(0)} ms` : 'never');

const folder = process.env.START_HOME ?? (await preparedProfile('shell')).folder;
if (!existsSync(BARE_VIEW)) throw new Error(`bare view not found: ${BARE_VIEW}`);
const states = [];
const filled = copyOf(folder);
states.push({ name: process.env.START_HOME ? `as found in ${process.env.START_HOME}` : 'as the fill left it', home: filled });
const used = copyOf(folder);
for (let day = 1; day <= DAYS; day += 1) {
  log(`day of use ${day}/${DAYS}: ${DAY_SALES} sales, then the program closed`);
  await dayOfUse(used, DAY_SALES, 'close');
}
if (DAYS > 0) states.push({ name: `after ${DAYS} days of use (${DAY_SALES} sales a day, closed each evening)`, home: used });
let beforeStop = used;
if (LONG_DAY_MINUTES > 0) {
  const long = copyOf(used);
  beforeStop = long;
  log(`a day of ${LONG_DAY_MINUTES} minutes: ${DAY_SALES} sales, then the program closed through its window`);
  await dayOfUse(long, DAY_SALES, 'window', LONG_DAY_MINUTES);
  const compactions = lastOpen(path.join(long, STORE)).filter((line) => /Manual compaction at level-0/.test(line));
  states.push({ name: `after a day of ${LONG_DAY_MINUTES} minutes closed through its window (${compactions.length ? 'the engine compacted the store' : 'no compaction by the engine'})`, home: long });
}
// The hard stop comes after the last state, as in a shop.
const stopped = copyOf(beforeStop);
if (DAYS === 0) rmSync(used, { recursive: true, force: true });
log(`one more day: ${DAY_SALES} sales, then the process killed`);
await dayOfUse(stopped, DAY_SALES, 'kill');
states.push({ name: 'after a hard stop (killed after the last sale)', home: stopped });

const rows = [];
let failed = false;
try {
  for (const state of states) {
    console.log(`\n== ${state.name}\nstore before: ${describe(storeState(path.join(state.home, STORE), { scopes: true }))}`);
    const times = { bare: [], shell: [] };
    const expected = {};
    let last;
    for (let round = 0; round < ROUNDS; round += 1) {
      for (const program of ['bare', 'shell']) {
        const result = await startOnce(state.home, program, expected);
        times[program].push(result.ms);
        const recovery = result.recovery ? `, the store's own open (MANIFEST, log replay) from ${result.recovery.from} to ${result.recovery.to} ms` : '';
        log(`${program}: ${figure(result.ms)} (process to page ${result.processMs.toFixed(0)} ms${recovery}${result.early ? ', figures already shown when looked at' : ''})`);
        if (program === 'shell') last = result;
      }
    }
    console.log(`store after a start: ${last.after}\nthe engine's LOG of that open:\n${last.open.map((line) => `  ${line}`).join('\n')}`);
    const [bare, shell] = [median(times.bare), median(times.shell)];
    const met = shell < TARGET_MS && shell <= bare * FLOOR_RATIO;
    failed ||= !met;
    rows.push({ state: state.name, shell: figure(shell), 'bare view (floor)': figure(bare), ratio: `${(shell / bare).toFixed(2)}×`, target: `< ${TARGET_MS} ms, ≤ ${FLOOR_RATIO}×`, met: met ? 'yes' : 'NO', starts: `shell ${times.shell.map(figure).join(', ')}; bare ${times.bare.map(figure).join(', ')}` });
  }
} finally {
  for (const state of states) rmSync(state.home, { recursive: true, force: true });
}
console.log(`\nprogram start to the dashboard's right figures, median of ${ROUNDS} (load: ${(await import('node:os')).loadavg().map((value) => value.toFixed(1)).join(' ')})`);
console.table(rows);
process.exitCode = failed ? 1 : 0;
