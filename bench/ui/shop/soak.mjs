// The soak run: 10,000 sales posted one after another through the quick-sale screen of the real
// shell, on the five-year shop. Heap (after a collection) and process memory once the start's
// loads have finished (every table the screens read whole is in memory, its search texts worked
// out: the heap stops moving) and at the end, and the time per sale of the last thousand against
// the first thousand. Where the heap grows: the sampling heap profiler runs from the end of the
// loads to the end, and what it still holds then is printed by the place that allocated it.
// Exit status 1 when memory grows by 50 MB or more, or the last thousand take over 1.2 times as long.
//   SOAK_SALES=10000  SOAK_MINUTES (a time budget: the run ends with the sales made by then, and fails)
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startShell, TEST_SHELL_BINARY } from './engines.mjs';
import { preparedProfile } from './prepare.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const SALES = Number(process.env.SOAK_SALES ?? 10_000);
// A time budget for the sales (none by default): the run then ends with the sales it made.
const SALES_UNTIL = process.env.SOAK_MINUTES ? Date.now() + Number(process.env.SOAK_MINUTES) * 60_000 : Infinity;
const BATCH = 250;
const GROWTH_LIMIT_MB = 50;
const SLOWDOWN_LIMIT = 1.2;
const kit = readFileSync(path.join(here, 'dist/kit.js'), 'utf8');
const log = (text) => console.log(`${new Date().toISOString().slice(11, 19)} ${text}`);

/** Resident memory of the shell and of every process it started (the web engine's), in MiB. */
function processTreeMiB(root) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // the process ended meanwhile
    }
  }
  const inTree = (pid) => {
    for (let current = pid; current > 1; current = parents.get(current) ?? 0) if (current === root) return true;
    return false;
  };
  let kib = 0;
  for (const pid of parents.keys()) {
    if (!inTree(pid)) continue;
    try {
      const match = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (match) kib += Number(match[1]);
    } catch {
      // the process ended meanwhile
    }
  }
  return kib / 1024;
}

async function memory(session, cdp) {
  await cdp.send('HeapProfiler.collectGarbage');
  await new Promise((resolve) => setTimeout(resolve, 1_000));
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  return { heapMiB: usedSize / 2 ** 20, processMiB: processTreeMiB(session.pid) };
}

/**
 * Waits until the start's loads are over: a sale can be made, and the heap after a collection
 * moved by under 2 MiB over the last three looks, 10 s apart.
 */
async function loadsFinished(session, cdp, timeoutMs = Number(process.env.SOAK_LOAD_TIMEOUT_MS ?? 1_800_000)) {
  const began = Date.now();
  await session.page.waitForFunction(() => document.querySelector('[data-testid="product-tiles"] button:not([disabled])'), null, { timeout: timeoutMs, polling: 500 });
  const looks = [];
  for (;;) {
    looks.push(await memory(session, cdp));
    const recent = looks.slice(-4).map((look) => look.heapMiB);
    if (recent.length === 4 && Math.max(...recent) - Math.min(...recent) < 2) return looks.at(-1);
    if (Date.now() - began > timeoutMs) throw new Error(`the heap never settled: ${recent.map((value) => value.toFixed(0)).join(', ')} MiB`);
    await new Promise((resolve) => setTimeout(resolve, 10_000));
  }
}

/** What the sampling profile still holds, by the function that allocated it (self), largest first. */
function printRetainers(profile, top = 25) {
  const bySite = new Map();
  const visit = (node, stack) => {
    const frame = node.callFrame;
    const here = frame.functionName || '(anonymous)';
    const where = `${here} ${frame.url.split('/').pop()}:${frame.lineNumber + 1}:${frame.columnNumber + 1}`;
    const caller = stack.at(-1) ?? '';
    if (node.selfSize > 0) {
      const key = `${where}  <  ${caller}`;
      bySite.set(key, (bySite.get(key) ?? 0) + node.selfSize);
    }
    for (const child of node.children) visit(child, [...stack.slice(-1), where]);
  };
  visit(profile.head, []);
  const total = [...bySite.values()].reduce((a, b) => a + b, 0);
  console.log(`\nheap allocated since the end of the loads and still held at the end (sampled): ${(total / 2 ** 20).toFixed(1)} MiB`);
  for (const [site, bytes] of [...bySite.entries()].sort((a, b) => b[1] - a[1]).slice(0, top)) {
    console.log(`${(bytes / 2 ** 20).toFixed(2).padStart(8)} MiB  ${site}`);
  }
}

const { folder } = await preparedProfile('shell');
const copy = mkdtempSync(path.join(tmpdir(), 'shop-soak-'));
cpSync(folder, copy, { recursive: true, filter: (source) => !source.endsWith(`${path.sep}.runtime`) });
const script = path.join(copy, 'dialog-script.json');
writeFileSync(script, JSON.stringify({ message: Array(SALES * 3).fill('Yes') }));
let session;
let failed = true;
try {
  session = await startShell(copy, { binary: TEST_SHELL_BINARY, env: { VELORANE_TEST_DIALOG_SCRIPT: script, VELORANE_TEST_DIALOG_LOG: '/dev/null' } });
  session.page.on('console', (message) => message.text().startsWith('[banc]') && log(message.text()));
  const cdp = await session.page.context().newCDPSession(session.page);
  await session.page.evaluate(kit);
  const opened = await memory(session, cdp);
  log(`page opened: heap ${opened.heapMiB.toFixed(1)} MiB, processes ${opened.processMiB.toFixed(0)} MiB`);
  await session.page.evaluate(() => window.shopBench.openSaleScreen());
  const before = await loadsFinished(session, cdp);
  log(`loads finished: heap ${before.heapMiB.toFixed(1)} MiB, processes ${before.processMiB.toFixed(0)} MiB`);
  await cdp.send('HeapProfiler.startSampling', { samplingInterval: 16_384 });
  const times = [];
  const mean = (list) => list.reduce((a, b) => a + b, 0) / list.length;
  while (times.length < SALES && Date.now() < SALES_UNTIL) {
    times.push(...(await session.page.evaluate((count) => window.shopBench.postSales(count), Math.min(BATCH, SALES - times.length))));
    if (times.length % 1_000 === 0) {
      // Each thousand gives the figures so far, after a collection: a run cut short still says
      // how memory and the time per sale move.
      const now = await memory(session, cdp);
      log(`${times.length} sales: heap ${now.heapMiB.toFixed(1)} MiB (${(now.heapMiB - before.heapMiB).toFixed(1)} since the loads, ` +
        `${(((now.heapMiB - before.heapMiB) * 2 ** 20) / times.length / 1024).toFixed(1)} KiB a sale), processes ${now.processMiB.toFixed(0)} MiB ` +
        `(${(now.processMiB - before.processMiB).toFixed(0)}); this thousand ${mean(times.slice(-1_000)).toFixed(0)} ms a sale, ` +
        `${(mean(times.slice(-1_000)) / mean(times.slice(0, 1_000))).toFixed(2)}× the first`);
    }
  }
  const after = await memory(session, cdp);
  const { profile } = await cdp.send('HeapProfiler.stopSampling');
  printRetainers(profile);
  const [first, last] = [mean(times.slice(0, 1_000)), mean(times.slice(-1_000))];
  const heapGrowth = after.heapMiB - before.heapMiB;
  const processGrowth = after.processMiB - before.processMiB;
  console.log(`\nengine: ${session.engine}`);
  console.table([
    { measure: 'JavaScript heap after a collection', start: `${before.heapMiB.toFixed(1)} MiB`, end: `${after.heapMiB.toFixed(1)} MiB`, change: `${heapGrowth.toFixed(1)} MiB`, target: `< ${GROWTH_LIMIT_MB} MB`, met: heapGrowth < GROWTH_LIMIT_MB ? 'yes' : 'NO' },
    { measure: 'process memory (shell and engine)', start: `${before.processMiB.toFixed(0)} MiB`, end: `${after.processMiB.toFixed(0)} MiB`, change: `${processGrowth.toFixed(0)} MiB`, target: `< ${GROWTH_LIMIT_MB} MB`, met: processGrowth < GROWTH_LIMIT_MB ? 'yes' : 'NO' },
    { measure: 'sales posted', start: '', end: `${times.length}`, change: '', target: `${SALES}`, met: times.length === SALES ? 'yes' : 'NO' },
    { measure: 'time per sale, first 1,000 (mean)', start: `${first.toFixed(0)} ms`, end: '', change: '', target: '', met: '' },
    { measure: 'time per sale, last 1,000 (mean)', start: `${last.toFixed(0)} ms`, end: '', change: `${(last / first).toFixed(2)}×`, target: `≤ ${SLOWDOWN_LIMIT}×`, met: last / first <= SLOWDOWN_LIMIT ? 'yes' : 'NO' },
  ]);
  failed = !(times.length === SALES && heapGrowth < GROWTH_LIMIT_MB && processGrowth < GROWTH_LIMIT_MB && last / first <= SLOWDOWN_LIMIT);
} finally {
  await session?.close();
  rmSync(copy, { recursive: true, force: true });
}
process.exitCode = failed ? 1 : 0;
