// Drives the big backup benchmark (bench.ts) in headless Debian chromium and in the real shell
// (velorane-testshell over its debugging port, under the X display of $DISPLAY), for shops of
// the given numbers of years, and prints for each the time and the highest resident memory of
// the page's process and of the host (the browser process; in the shell, the program itself,
// which also holds the store's engine) during each step: the save (the export's read in one
// transaction, then the writing of the file), the reading of it back, and the restore (the
// clean-up, then the one transaction).
// Usage: node run.mjs [browser|shell|both] [reading]   BENCH_YEARS=1,3,5 (default 5)
// With "reading", only the file reader beside JSON.parse, without the store (reading.ts).
import { mkdtempSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../common/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../../ui/package.json'));
const { chromium } = require('playwright-core');

const engineArg = process.argv.slice(2).find((arg) => arg !== 'reading');
const engines = engineArg && engineArg !== 'both' ? [engineArg] : ['browser', 'shell'];
const readingOnly = process.argv.includes('reading');
const yearsList = (process.env.BENCH_YEARS || '5').split(',').map(Number);
const bundle = readFileSync(path.join(here, 'dist/bench.js'), 'utf8');

// Processes: the tree below a root, each one's role, its resident memory now and at its highest.
function processTree(root) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // a process that ended meanwhile
    }
  }
  const out = [root];
  for (let i = 0; i < out.length; i += 1) out.push(...(children.get(out[i]) || []));
  return out;
}
// The page's process: a renderer; in Qt's engine the renderers keep the command line of the
// zygote they are forked from (whose own process stays small).
const isRenderer = (pid) => {
  try {
    const cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    return cmdline.includes('--type=renderer') || cmdline.includes('--type=zygote');
  } catch {
    return false;
  }
};
const statusMiB = (pid, field) => {
  try {
    return Number(new RegExp(`${field}:\\s+(\\d+)`).exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) / 1024;
  } catch {
    return 0;
  }
};
// Starts each process's high-water mark again from its present size.
const resetPeaks = (pids) => {
  for (const pid of pids) {
    try {
      writeFileSync(`/proc/${pid}/clear_refs`, '5');
    } catch {
      // not ours to reset: its peak since start is read instead
    }
  }
};

/**
 * Runs one step in the page, with the host's and the page's highest memory meanwhile, and the
 * page's script heap as the engine reports it between the step's tasks (the step pauses while
 * its largest data is alive, so that one of those reports sees it).
 */
async function measured(page, host, call, arg) {
  resetPeaks(processTree(host));
  const peak = { host: 0, page: 0, all: 0, heap: 0 };
  const cdp = await page.context().newCDPSession(page);
  let asking = false;
  const heap = setInterval(() => {
    if (asking) return;
    asking = true;
    cdp.send('Runtime.getHeapUsage').then(
      ({ usedSize }) => {
        peak.heap = Math.max(peak.heap, usedSize / 2 ** 20);
        asking = false;
      },
      () => {},
    );
  }, 200);
  const sample = (field) => {
    const pids = processTree(host);
    let all = 0;
    for (const pid of pids) {
      const mib = statusMiB(pid, field);
      all += statusMiB(pid, 'VmRSS');
      if (pid === host) peak.host = Math.max(peak.host, mib);
      else if (isRenderer(pid)) peak.page = Math.max(peak.page, mib);
    }
    peak.all = Math.max(peak.all, all);
  };
  const poll = setInterval(() => sample('VmRSS'), 100);
  const started = Date.now();
  let result;
  try {
    result = await page.evaluate(([name, value]) => window.bigBackup[name](value), [call, arg]);
  } catch (error) {
    result = { ok: false, error: `the page stopped answering: ${String(error).split('\n')[0]}` };
  } finally {
    clearInterval(poll);
    clearInterval(heap);
    cdp.detach().catch(() => {});
  }
  sample('VmHWM');
  return { ...result, wallMs: Date.now() - started, peak };
}

const mib = (value) => value.toFixed(0);
const seconds = (ms) => (ms / 1000).toFixed(1);

/** The reader beside JSON.parse, for each shop age; fails the run when a ratio passes 3. */
async function runReading(engine, page) {
  const rows = [];
  for (const years of yearsList) {
    const result = await page.evaluate((given) => window.bigBackup.reading(given), years);
    if (!result.ok) {
      rows.push({ file: `${years}-year run`, failure: result.error });
      process.exitCode = 1;
      break;
    }
    for (const row of result.value) {
      const within = Number(row.ratio) <= READER_RATIO;
      if (!within) process.exitCode = 1;
      rows.push({ ...row, [`<= ${READER_RATIO}`]: within ? 'yes' : 'NO' });
    }
  }
  return rows;
}
const READER_RATIO = 3;

async function runYears(engine, page, host, savedFile) {
  if (readingOnly) return runReading(engine, page);
  const rows = [];
  for (const years of yearsList) {
    console.log(`\n[${engine}] ${years} an(s)`);
    const filled = await measured(page, host, 'fill', years);
    if (!filled.ok) {
      console.log(`  filling failed: ${filled.error}`);
      break;
    }
    console.log(`  ${filled.value.records} records filled in ${seconds(filled.value.ms)} s`);
    const row = { years, records: filled.value.records };
    rows.push(row);
    const saved = await measured(page, host, 'save', engine);
    if (!saved.ok) {
      row.failure = `save: ${saved.error} (page ${mib(saved.peak.page)} MiB, host ${mib(saved.peak.host)} MiB)`;
      console.log(`  ${row.failure}`);
      break;
    }
    const fileBytes = engine === 'shell' ? statSync(savedFile).size : saved.value.fileBytes;
    Object.assign(row, {
      'file MB': (fileBytes / 1e6).toFixed(0), 'B/record': (fileBytes / filled.value.records).toFixed(0),
      'export read s': seconds(saved.value.readMs), 'write s': seconds(saved.value.writeMs),
      'save page MiB': mib(saved.peak.page), 'save heap MiB': mib(saved.peak.heap), 'save host MiB': mib(saved.peak.host),
    });
    console.log(`  saved: ${JSON.stringify(row)}`);
    const loaded = await measured(page, host, 'load', engine);
    if (!loaded.ok) {
      row.failure = `reading back: ${loaded.error} (after ${seconds(loaded.wallMs)} s; page ${mib(loaded.peak.page)} MiB, host ${mib(loaded.peak.host)} MiB)`;
      console.log(`  ${row.failure}`);
      break;
    }
    Object.assign(row, {
      'read+parse s': seconds(loaded.value.readMs), 'read page MiB': mib(loaded.peak.page),
      'read heap MiB': mib(loaded.peak.heap), 'read host MiB': mib(loaded.peak.host),
    });
    const restored = await measured(page, host, 'restore');
    if (!restored.ok) {
      row.failure = `restore: ${restored.error} (after ${seconds(restored.wallMs)} s; page ${mib(restored.peak.page)} MiB, host ${mib(restored.peak.host)} MiB)`;
      console.log(`  ${row.failure}`);
      break;
    }
    const expected = filled.value.sizes;
    const whole = Object.entries(expected).every(([table, count]) => restored.value.counts[table] === count);
    Object.assign(row, {
      'clean s': seconds(restored.value.cleanMs), 'transaction s': seconds(restored.value.writeMs),
      'restore page MiB': mib(restored.peak.page), 'restore heap MiB': mib(restored.peak.heap),
      'restore host MiB': mib(restored.peak.host), whole: whole ? 'yes' : 'NO',
    });
    console.log(`  restored: ${JSON.stringify(row)}`);
    await page.evaluate(() => window.bigBackup.close());
  }
  return rows;
}

async function inBrowser() {
  const server = await startServer(path.join(here, 'dist'));
  const profile = mkdtempSync(path.join(tmpdir(), 'bigbackup-bench-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run'],
  });
  try {
    const browserPid = readdirSync('/proc').filter((e) => /^\d+$/.test(e)).map(Number).find((pid) => {
      try {
        const cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
        return cmd.includes(profile) && !cmd.includes('--type=');
      } catch {
        return false;
      }
    });
    const page = context.pages()[0] ?? (await context.newPage());
    page.on('console', (message) => message.text().startsWith('[bench]') && console.log(`  ${message.text()}`));
    page.on('crash', () => console.log('  the page crashed'));
    await page.goto(server.url);
    await page.waitForSelector('body[data-ready="true"]', { state: 'attached' });
    console.log(`engine: ${await page.evaluate(() => navigator.userAgent)}`);
    return await runYears('browser', page, browserPid);
  } finally {
    await context.close();
    await server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

async function inShell() {
  const harness = await import('../../../tests/shell/harness.mjs');
  const home = harness.freshHome();
  const documents = path.join(home, 'Documents');
  mkdirSync(documents);
  const file = path.join(documents, 'BOUTIQUE_COSMETIQUE_sauvegarde.qvbackup.json');
  const dialogs = path.join(home, 'dialogs.json');
  const turns = yearsList.length;
  writeFileSync(dialogs, JSON.stringify({ save: Array(turns).fill(file), open: Array(turns).fill(file) }));
  const shell = await harness.startShell({ binary: harness.testShellBinary, home, env: { VELORANE_TEST_DIALOG_SCRIPT: dialogs } });
  try {
    const { page } = await harness.connectPage(shell);
    page.on('console', (message) => message.text().startsWith('[bench]') && console.log(`  ${message.text()}`));
    page.on('crash', () => console.log('  the page crashed'));
    const cdp = await page.context().newCDPSession(page);
    const injected = await cdp.send('Runtime.evaluate', { expression: bundle });
    if (injected.exceptionDetails) throw new Error(injected.exceptionDetails.exception?.description);
    console.log(`engine: ${await page.evaluate(() => navigator.userAgent)}`);
    return await runYears('shell', page, shell.proc.pid, file);
  } finally {
    shell.proc.kill();
    await shell.exited;
  }
}

for (const engine of engines) {
  if (engine === 'shell' && !process.env.DISPLAY) {
    console.log('shell: no X display, skipped');
    continue;
  }
  const rows = engine === 'shell' ? await inShell() : await inBrowser();
  console.log(`\n${engine === 'shell' ? 'real shell (Qt WebEngine)' : 'headless chromium'}:`);
  console.table(rows);
}
