// Serves a benchmark page's dist/ on the loopback interface and opens it in headless Debian
// chromium (playwright-core from ui/node_modules, fresh profile directory each run).
import { mkdtemp, rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from './serve.mjs';

const require = createRequire(fileURLToPath(new URL('../../../ui/package.json', import.meta.url)));
const { chromium } = require('playwright-core');

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

/**
 * Opens `pageUrl`'s dist/index.html, waits for body[data-ready="true"], then hands the page to
 * `measure`, which answers whether the run failed; sets the process exit status from it.
 */
export async function runBenchPage(pageUrl, { name, viewport }, measure) {
  const server = await startServer(fileURLToPath(new URL('dist', pageUrl)));
  const profile = await mkdtemp(join(tmpdir(), `${name}-bench-`));
  let failed = false;
  try {
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
      headless: true,
      ...(viewport ? { viewport } : {}),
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
      failed = await measure(page);
    } finally {
      await context.close();
    }
  } finally {
    await server.close();
    await rm(profile, { recursive: true, force: true });
  }
  process.exitCode = failed ? 1 : 0;
}
