// The five-year shop benchmark: the same fixture (generated from a fixed seed) and the same timed
// steps in the program's own engine (the shell's web view, over its debugging port) and in
// headless chromium; one table of figures, targets and ratios against bare passes per engine.
// Exit status 1 when the shop's engine misses a target (the headless engine when the shell is not
// run).
import { createHash } from 'node:crypto';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startHeadless, startShell, TEST_SHELL_BINARY } from './engines.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const SEED = Number(process.env.BENCH_SEED ?? 20_261_216);
const SCALE = Number(process.env.BENCH_SCALE ?? 1);
const ENGINES = (process.env.BENCH_ENGINES ?? 'shell,headless').split(',').map((name) => name.trim()).filter(Boolean);
const ONLY = process.env.BENCH_SCREENS ? process.env.BENCH_SCREENS.split(',') : undefined;
const TARGET_MS = { start: 2_000, tab: 500, key: 100, write: 200, task: 200 };
const kit = readFileSync(path.join(here, 'dist/kit.js'), 'utf8');
const CACHE = path.join(here, '.cache');

const log = (text) => console.log(`${new Date().toISOString().slice(11, 19)} ${text}`);

// The prepared database is kept per engine, seed, scale, fixture and day ("today" must hold the
// day's sales), and copied before every run so that each run starts from the same records.
function preparedKey(engine) {
  const fixture = createHash('sha256').update(readFileSync(path.join(here, 'kit/fixture.ts'))).digest('hex').slice(0, 12);
  const now = new Date();
  const day = `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;
  return `${engine}-seed${SEED}-scale${SCALE}-${fixture}-${day}`;
}

const start = (engine, folder, options) => (engine === 'shell' ? startShell(folder, options) : startHeadless(folder));
// The shell's profile is in its HOME; the headless engine's is the folder itself.
const skipSockets = (source) => !source.endsWith(`${path.sep}.runtime`) && !/Singleton(Lock|Socket|Cookie)$/.test(source);

function forwardConsole(session) {
  session.page.on('console', (message) => {
    const text = message.text();
    if (text.startsWith('[banc]')) log(`${session.name}: ${text}`);
    else if (message.type() === 'error') log(`${session.name}: console error: ${text}`);
  });
  session.page.on('pageerror', (error) => log(`${session.name}: page error: ${error}`));
}

async function prepared(engine) {
  mkdirSync(CACHE, { recursive: true });
  const key = preparedKey(engine);
  const folder = path.join(CACHE, key);
  if (existsSync(path.join(folder, 'meta.json'))) return { folder: path.join(folder, 'profile'), meta: JSON.parse(readFileSync(path.join(folder, 'meta.json'), 'utf8')) };
  for (const old of readdirSync(CACHE)) if (old.startsWith(`${engine}-`)) rmSync(path.join(CACHE, old), { recursive: true, force: true });
  const profile = path.join(folder, 'profile');
  mkdirSync(profile, { recursive: true });
  log(`${engine}: writing the five-year shop into a fresh profile (once a day; this takes minutes)`);
  const session = await start(engine, profile);
  forwardConsole(session);
  try {
    await session.page.evaluate(kit);
    const info = { seed: SEED, scale: SCALE, madeAt: Date.now() };
    const began = Date.now();
    const counts = await session.page.evaluate((fixture) => window.shopBench.fill(fixture), info);
    log(`${engine}: ${JSON.stringify(counts)} in ${((Date.now() - began) / 1000).toFixed(0)} s`);
    const meta = { info, counts, fillSeconds: (Date.now() - began) / 1000 };
    await session.close();
    writeFileSync(path.join(folder, 'meta.json'), JSON.stringify(meta));
    return { folder: profile, meta };
  } catch (error) {
    await session.close();
    rmSync(folder, { recursive: true, force: true });
    throw error;
  }
}

// Installed before the interface's own scripts: what the start screen's figures show, each time
// they change, with the page's clock. Questions are answered yes, messages dismissed.
const FIGURE_IDS = ['today-sales', 'today-profit', 'day-stock-value', 'customer-credits', 'total-stock-value', 'range-sales', 'range-profit', 'range-stock-value', 'range-debt'];
const START_PROBE = `(() => {
  const ids = ${JSON.stringify(FIGURE_IDS)};
  const timeline = (window.__startTimeline = []);
  let last = '';
  const record = () => {
    const texts = ids.map((id) => document.querySelector('[data-testid="' + id + '"]')?.textContent ?? '');
    const key = texts.join('|');
    if (key !== last) { last = key; timeline.push({ t: performance.now(), texts }); }
  };
  new MutationObserver(record).observe(document, { childList: true, subtree: true, characterData: true });
  window.confirm = () => true;
  window.alert = () => undefined;
})();`;

/** Waits until the start screen's figures have not changed for `quietMs`. */
async function startSettled(page, quietMs = 4_000, timeoutMs = 180_000) {
  const began = Date.now();
  for (;;) {
    const { last, now } = await page.evaluate(() => ({ last: window.__startTimeline.at(-1)?.t, now: performance.now() }));
    if (last !== undefined && now - last > quietMs) return;
    if (Date.now() - began > timeoutMs) throw new Error('the start screen never settled');
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

async function runEngine(engine) {
  const { folder, meta } = await prepared(engine);
  const copy = mkdtempSync(path.join(tmpdir(), `shop-bench-${engine}-`));
  cpSync(folder, copy, { recursive: true, filter: skipSockets });
  const figures = [];
  let session;
  try {
    // Program start: process start to its first page, then a page load to the start screen.
    session = await start(engine, copy);
    forwardConsole(session);
    const firstPage = await session.page.evaluate(() => performance.timeOrigin);
    await session.page.addInitScript(START_PROBE);
    await session.page.reload();
    await startSettled(session.page);
    await session.page.evaluate(kit);
    const shown = await session.page.evaluate(() => window.shopBench.start(window.__startTimeline));
    const processMs = Math.max(0, firstPage - session.startedAt);
    figures.push({
      screen: 'Accueil', measure: 'program start to the dashboard figures shown', kind: 'start',
      ms: shown.shownAt === undefined ? Infinity : processMs + shown.shownAt, bareMs: shown.bareMs,
      note: shown.shownAt === undefined ? 'never showed the right figures' : `process to page ${processMs.toFixed(0)} ms + page to figures ${shown.shownAt.toFixed(0)} ms`,
    });
    if (engine === 'shell') {
      // The screens' steps need their questions answered: the same program with scripted dialogs.
      await session.close();
      const script = path.join(copy, 'dialog-script.json');
      writeFileSync(script, JSON.stringify({ message: Array(200_000).fill('Yes') }));
      session = await start(engine, copy, { binary: TEST_SHELL_BINARY, env: { VELORANE_TEST_DIALOG_SCRIPT: script, VELORANE_TEST_DIALOG_LOG: path.join(copy, 'dialog-log.jsonl') } });
      forwardConsole(session);
    }
    await session.page.addInitScript(START_PROBE);
    await session.page.reload();
    await startSettled(session.page);
    await session.page.evaluate(kit);
    figures.push(...(await session.page.evaluate((only) => window.shopBench.run(only), ONLY)));
    const heap = await session.page.evaluate(() => window.shopBench.heapMiB());
    return { engine: session.engine, figures, heap, meta };
  } finally {
    await session?.close();
    rmSync(copy, { recursive: true, force: true });
  }
}

const ms = (value) => (value === undefined ? '' : `${value.toFixed(value < 10 ? 1 : 0)} ms`);

function report(name, result) {
  console.log(`\n== ${name}: ${result.engine}`);
  console.log(`fixture: seed ${result.meta.info.seed}, scale ${result.meta.info.scale}, ${JSON.stringify(result.meta.counts)}`);
  if (result.heap !== undefined) console.log(`JavaScript heap after the run: ${result.heap.toFixed(0)} MiB`);
  const rows = result.figures.map((figure) => {
    const target = TARGET_MS[figure.kind];
    return {
      screen: figure.screen, measure: figure.measure, time: ms(figure.ms), 'bare pass': ms(figure.bareMs),
      ratio: figure.bareMs ? (figure.ms / Math.max(figure.bareMs, 0.1)).toFixed(1) : '', target: `< ${target} ms`,
      met: figure.ms < target ? 'yes' : 'NO', note: figure.note ?? '',
    };
  });
  console.table(rows);
  return rows.filter((row) => row.met === 'NO').length;
}

const results = {};
const missed = {};
for (const engine of ENGINES) {
  log(`${engine}: running`);
  results[engine] = await runEngine(engine);
  missed[engine] = report(engine, results[engine]);
}
// Both engines side by side, the ratio and the verdict in the shop's engine.
const judged = results.shell ? 'shell' : ENGINES[0];
const engines = Object.keys(results);
const key = (figure) => `${figure.screen} | ${figure.measure}`;
const byEngine = Object.fromEntries(engines.map((engine) => [engine, new Map(results[engine].figures.map((figure) => [key(figure), figure]))]));
console.log(`\n| screen | measure | ${engines.map((engine) => `${engine} (bare pass, ratio)`).join(' | ')} | target | met (${judged}) | note (${judged}) |`);
console.log(`|---|---|${engines.map(() => '---:').join('|')}|---:|---|---|`);
for (const figure of results[judged].figures) {
  const cells = engines.map((engine) => {
    const found = byEngine[engine].get(key(figure));
    if (!found) return '';
    return found.bareMs === undefined ? ms(found.ms) : `${ms(found.ms)} (${ms(found.bareMs)}, ${(found.ms / Math.max(found.bareMs, 0.1)).toFixed(1)}×)`;
  });
  console.log(`| ${figure.screen} | ${figure.measure} | ${cells.join(' | ')} | < ${TARGET_MS[figure.kind]} ms | ${figure.ms < TARGET_MS[figure.kind] ? 'yes' : 'NO'} | ${figure.note ?? ''} |`);
}
console.log(`\ntargets missed: ${Object.entries(missed).map(([engine, count]) => `${engine} ${count}`).join(', ')} (judged on ${judged})`);
writeFileSync(path.join(here, 'dist/last-run.json'), JSON.stringify(results, null, 1));
process.exitCode = missed[judged] > 0 ? 1 : 0;
