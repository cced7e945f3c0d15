// Profiles the screens' timed steps in the shell with the engine's sampling profiler (over the
// debugging port) and prints the functions that took the most time of their own, so that a slow
// figure of the benchmark can be traced to its code. The profile is written to dist/ for a closer look.
//   BENCH_SCREENS=products  BENCH_SCALE=0.1  node bench/ui/shop/profile.mjs (under run.sh's display)
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { TEST_SHELL_BINARY } from './engines.mjs';
import { forwardConsole, log, preparedProfile, skipSockets, start } from './prepare.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const ONLY = (process.env.BENCH_SCREENS ?? 'products').split(',');
const TOP = Number(process.env.PROFILE_TOP ?? 40);
const kit = readFileSync(path.join(here, 'dist/kit.js'), 'utf8');

/** Self time per function (name, script, line) of a CPU profile, largest first. */
function selfTimes(profile) {
  const byNode = new Map(profile.nodes.map((node) => [node.id, node]));
  const self = new Map();
  const deltas = profile.timeDeltas;
  for (let i = 0; i < profile.samples.length; i += 1) {
    const node = byNode.get(profile.samples[i]);
    const { functionName, url, lineNumber, columnNumber } = node.callFrame;
    const key = `${functionName || '(anonymous)'} ${url.split('/').pop()}:${lineNumber + 1}:${columnNumber + 1}`;
    self.set(key, (self.get(key) ?? 0) + (deltas[i + 1] ?? 0) / 1000);
  }
  return [...self.entries()].sort((a, b) => b[1] - a[1]);
}

const { folder } = await preparedProfile('shell');
const copy = mkdtempSync(path.join(tmpdir(), 'shop-profile-'));
cpSync(folder, copy, { recursive: true, filter: skipSockets });
const script = path.join(copy, 'dialog-script.json');
writeFileSync(script, JSON.stringify({ message: Array(200_000).fill('Yes') }));
const session = await start('shell', copy, { binary: TEST_SHELL_BINARY, env: { VELORANE_TEST_DIALOG_SCRIPT: script, VELORANE_TEST_DIALOG_LOG: path.join(copy, 'dialog-log.jsonl') } });
try {
  forwardConsole(session);
  await session.page.reload();
  await new Promise((resolve) => setTimeout(resolve, Number(process.env.PROFILE_SETTLE_MS ?? 15_000)));
  await session.page.evaluate(kit);
  const cdp = await session.page.context().newCDPSession(session.page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  await cdp.send('Profiler.start');
  const figures = await session.page.evaluate((only) => window.shopBench.run(only), ONLY);
  const { profile } = await cdp.send('Profiler.stop');
  writeFileSync(path.join(here, 'dist/last-profile.cpuprofile'), JSON.stringify(profile));
  for (const figure of figures) log(`${figure.screen} | ${figure.measure} | ${figure.ms.toFixed(0)} ms${figure.bareMs === undefined ? '' : ` (bare ${figure.bareMs.toFixed(1)} ms)`}`);
  for (const [key, ms] of selfTimes(profile).slice(0, TOP)) console.log(`${ms.toFixed(0).padStart(7)} ms  ${key}`);
} finally {
  await session.close();
  rmSync(copy, { recursive: true, force: true });
}
