// The five-year shop benchmark: the same fixture (generated from a fixed seed) and the same timed
// steps in the program's own engine (the shell's web view, over its debugging port) and in
// headless chromium; one table of figures, targets and ratios against bare passes per engine.
// Exit status 1 when the shop's engine misses a target (the headless engine when the shell is not
// run).
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { TEST_SHELL_BINARY } from './engines.mjs';
import { forwardConsole, log, preparedProfile, skipSockets, start, WRITE_PROBE } from './prepare.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const ENGINES = (process.env.BENCH_ENGINES ?? 'shell,headless').split(',').map((name) => name.trim()).filter(Boolean);
const ONLY = process.env.BENCH_SCREENS ? process.env.BENCH_SCREENS.split(',') : undefined;
const TARGET_MS = { start: 2_000, tab: 500, key: 100, write: 200, task: 200 };
const kit = readFileSync(path.join(here, 'dist/kit.js'), 'utf8');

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
  // How long the engine takes to open the database (the first open of a process reads the store).
  const open = IDBFactory.prototype.open;
  IDBFactory.prototype.open = function (...args) {
    const request = open.apply(this, args);
    if (window.__databaseOpen === undefined && args[0] === 'DravolinDb') {
      const opening = (window.__databaseOpen = { start: performance.now() });
      request.addEventListener('success', () => (opening.done = performance.now()));
    }
    return request;
  };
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
  const { folder, meta } = await preparedProfile(engine);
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
    const opening = await session.page.evaluate(() => window.__databaseOpen);
    const openMs = opening?.done === undefined ? undefined : opening.done - opening.start;
    const processMs = Math.max(0, firstPage - session.startedAt);
    figures.push({
      screen: 'Accueil', measure: 'program start to the dashboard figures shown', kind: 'start',
      ms: shown.shownAt === undefined ? Infinity : processMs + shown.shownAt, bareMs: shown.bareMs,
      note: shown.shownAt === undefined ? 'never showed the right figures'
        : `process to page ${processMs.toFixed(0)} ms + page to figures ${shown.shownAt.toFixed(0)} ms, of which the engine's opening of the database ${openMs?.toFixed(0) ?? '?'} ms`,
    });
    if (engine === 'shell') {
      // The screens' steps need their questions answered: the same program with scripted dialogs.
      await session.close();
      const script = path.join(copy, 'dialog-script.json');
      // Answered at the next turn of the event loop, without the scripted dialogs' default 50 ms:
      // the time a person takes over a question or a save dialog is not the program's (headless
      // chromium answers its questions at once and has no save dialog).
      writeFileSync(script, JSON.stringify({ delayMs: 0, message: Array(200_000).fill('Yes') }));
      session = await start(engine, copy, { binary: TEST_SHELL_BINARY, env: { VELORANE_TEST_DIALOG_SCRIPT: script, VELORANE_TEST_DIALOG_LOG: path.join(copy, 'dialog-log.jsonl') } });
      forwardConsole(session);
    }
    await session.page.addInitScript(START_PROBE);
    await session.page.addInitScript(WRITE_PROBE);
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
