// Drives the benchmark page in headless Debian chromium and prints raw and Dexie side by side.
import { mkdtemp, rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from './serve.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const require = createRequire(join(here, '../../../ui/package.json'));
const { chromium } = require('playwright-core');

const TARGET_RATIO = 1.3;
// BENCH_OPTIONS: JSON of the page's options, e.g. {"scale":0.1,"chunk":10000}.
const options = JSON.parse(process.env.BENCH_OPTIONS ?? '{}');
const server = await startServer(join(here, 'dist'));
const profile = await mkdtemp(join(tmpdir(), 'store-bench-'));
let failed = false;
try {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run',
    ],
  });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    page.on('console', (message) => console.log(message.text()));
    page.on('pageerror', (error) => console.error('page error:', error));
    page.on('crash', () => console.error('the page crashed'));
    await page.goto(server.url);
    await page.waitForSelector('body[data-ready="true"]', { state: 'attached' });
    const report = await page.evaluate((given) => window.runStoreBench(given), options, { timeout: 0 });
    console.log(`\nengine: ${report.userAgent}`);
    console.log(`fixture: ${JSON.stringify(report.sizes)} options: ${JSON.stringify(report.options)}\n`);
    const rows = report.measures.map(({ operation, rawMs, dexieMs }) => {
      const ratio = dexieMs / rawMs;
      if (ratio > TARGET_RATIO) failed = true;
      return {
        operation, 'raw ms': rawMs.toFixed(rawMs < 10 ? 2 : 0), 'dexie ms': dexieMs.toFixed(dexieMs < 10 ? 2 : 0),
        ratio: ratio.toFixed(2), [`<= ${TARGET_RATIO}`]: ratio <= TARGET_RATIO ? 'yes' : 'NO',
      };
    });
    console.table(rows);
  } finally {
    await context.close();
  }
} finally {
  await server.close();
  await rm(profile, { recursive: true, force: true });
}
process.exitCode = failed ? 1 : 0;
