// Cold start: time from process start to the index page's load event, for `velorane`
// against a bare Qt WebEngine view serving the same ui/dist from memory. Each run has
// a fresh HOME (so a fresh web view profile). The load time is read from the page's
// own navigation timing, so polling the debugging port adds nothing to it.
// Usage: node bench/cold_start.mjs [runs]   (needs an X display)
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildDir, shellBinary, startShell, withTimeout, freshHome } from '../tests/shell/harness.mjs';
import { createRequire } from 'node:module';

const here = path.dirname(fileURLToPath(import.meta.url));
const { chromium } = createRequire(path.join(here, '../ui/package.json'))('playwright-core');
const runs = Number(process.argv[2] || 7);
const bare = process.env.VELORANE_BARE_VIEW || path.join(buildDir, 'bench', 'velorane-bare-view');
const dist = path.join(here, '..', 'ui', 'dist');

async function loadedAt(shell) {
  const deadline = Date.now() + 60000;
  for (;;) {
    if (Date.now() > deadline) throw new Error('no page');
    try {
      const targets = await (await fetch(`http://127.0.0.1:${shell.port}/json/list`)).json();
      if (targets.some((t) => t.type === 'page' && /^(velorane|bare):\/\/localhost\//.test(t.url))) break;
    } catch (error) {
      // The debugging port opens a moment after the process starts.
      if (Date.now() > deadline - 1000) throw error;
    }
    await new Promise((r) => setTimeout(r, 20));
  }
  const browser = await chromium.connectOverCDP(`http://127.0.0.1:${shell.port}`, { noDefaults: true });
  const page = browser.contexts()[0].pages()[0];
  await page.waitForFunction(() => performance.timing.loadEventEnd > 0, null, { timeout: 60000 });
  const end = await page.evaluate(() => performance.timing.loadEventEnd);
  await browser.close().catch(() => null);
  return end;
}

async function once(binary, args) {
  const started = Date.now();
  const shell = await startShell({ binary, home: freshHome(), args });
  const end = await loadedAt(shell);
  shell.proc.kill('SIGTERM');
  await withTimeout(shell.exited, 20000, 'exit').catch(() => shell.proc.kill('SIGKILL'));
  return end - started;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ours = [];
const theirs = [];
await once(shellBinary); // warm the disk cache for both programs' libraries
await once(bare, [dist]);
for (let i = 0; i < runs; i += 1) {
  ours.push(await once(shellBinary));
  theirs.push(await once(bare, [dist]));
}
const ratio = median(ours) / median(theirs);
console.log(`velorane       : median ${median(ours)} ms  (${ours.join(', ')})`);
console.log(`bare Qt view   : median ${median(theirs)} ms  (${theirs.join(', ')})`);
console.log(`ratio          : ${ratio.toFixed(3)}  (target: at most 1.15) ${ratio <= 1.15 ? 'MET' : 'NOT MET'}`);
