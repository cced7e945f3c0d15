// Profiles the screens' timed steps in the shell with the engine's sampling profiler (over the
// debugging port): each step (a tab switch, a search's typing, a write) is profiled on its own,
// and for each the functions that took the most time of their own and, with what they called,
// in all are printed, so that a slow figure of the benchmark can be traced to its code. The
// profiles are written to dist/profiles/ for a closer look.
//   BENCH_SCREENS=products  BENCH_SCALE=0.1  PROFILE_TOP=40  node bench/ui/shop/profile.mjs (under run.sh's display)
// PROFILE_SETTLE_MS: how long the page is left alone after its start before the steps run.
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { TEST_SHELL_BINARY } from './engines.mjs';
import { forwardConsole, log, preparedProfile, skipSockets, start, WRITE_PROBE } from './prepare.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const ONLY = (process.env.BENCH_SCREENS ?? 'products').split(',');
const TOP = Number(process.env.PROFILE_TOP ?? 25);
const kit = readFileSync(path.join(here, 'dist/kit.js'), 'utf8');

const frameKey = ({ functionName, url, lineNumber, columnNumber }) =>
  `${functionName || '(anonymous)'} ${url.split('/').pop()}:${lineNumber + 1}:${columnNumber + 1}`;

/** Per function (name, script, line): time of its own and time in all (with its callees), largest first. */
function times(profile) {
  const byNode = new Map(profile.nodes.map((node) => [node.id, node]));
  const parent = new Map();
  for (const node of profile.nodes) for (const child of node.children ?? []) parent.set(child, node.id);
  const self = new Map();
  const total = new Map();
  for (let i = 0; i < profile.samples.length; i += 1) {
    const ms = (profile.timeDeltas[i + 1] ?? 0) / 1000;
    const node = byNode.get(profile.samples[i]);
    const key = frameKey(node.callFrame);
    self.set(key, (self.get(key) ?? 0) + ms);
    const seen = new Set();
    for (let id = node.id; id !== undefined; id = parent.get(id)) {
      const frame = frameKey(byNode.get(id).callFrame);
      if (seen.has(frame)) continue;
      seen.add(frame);
      total.set(frame, (total.get(frame) ?? 0) + ms);
    }
  }
  const sorted = (map) => [...map.entries()].sort((a, b) => b[1] - a[1]);
  return { self: sorted(self), total: sorted(total) };
}

const { folder } = await preparedProfile('shell');
const copy = mkdtempSync(path.join(tmpdir(), 'shop-profile-'));
cpSync(folder, copy, { recursive: true, filter: skipSockets });
const script = path.join(copy, 'dialog-script.json');
// Answered at the next turn of the event loop, as in run.mjs.
writeFileSync(script, JSON.stringify({ delayMs: 0, message: Array(200_000).fill('Yes') }));
const session = await start('shell', copy, { binary: TEST_SHELL_BINARY, env: { VELORANE_TEST_DIALOG_SCRIPT: script, VELORANE_TEST_DIALOG_LOG: path.join(copy, 'dialog-log.jsonl') } });
try {
  forwardConsole(session);
  await session.page.addInitScript(WRITE_PROBE);
  await session.page.reload();
  await new Promise((resolve) => setTimeout(resolve, Number(process.env.PROFILE_SETTLE_MS ?? 15_000)));
  await session.page.evaluate(kit);
  const cdp = await session.page.context().newCDPSession(session.page);
  const steps = [];
  cdp.on('Profiler.consoleProfileFinished', ({ title, profile }) => steps.push({ title, profile }));
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  await session.page.evaluate(() => (window.__benchProfile = true));
  const figures = await session.page.evaluate((only) => window.shopBench.run(only), ONLY);
  // The last step's profile comes after its step has returned.
  for (let count = -1; count !== steps.length; ) {
    count = steps.length;
    await new Promise((resolve) => setTimeout(resolve, 2_000));
  }
  for (const figure of figures) log(`${figure.screen} | ${figure.measure} | ${figure.ms.toFixed(0)} ms${figure.bareMs === undefined ? '' : ` (bare ${figure.bareMs.toFixed(1)} ms)`}`);
  const folderOut = path.join(here, 'dist/profiles');
  rmSync(folderOut, { recursive: true, force: true });
  mkdirSync(folderOut, { recursive: true });
  for (const [index, { title, profile }] of steps.entries()) {
    writeFileSync(path.join(folderOut, `${String(index).padStart(2, '0')}-${title.replace(/[^\w]+/g, '-')}.cpuprofile`), JSON.stringify(profile));
    const { self, total } = times(profile);
    console.log(`\n== ${title}: ${((profile.endTime - profile.startTime) / 1000).toFixed(0)} ms profiled`);
    console.log('   own time                                    | in all');
    for (let row = 0; row < TOP; row += 1) {
      const [ownKey, own] = self[row] ?? ['', 0];
      const [allKey, all] = total[row] ?? ['', 0];
      console.log(`${own.toFixed(0).padStart(6)} ms  ${ownKey.slice(0, 60).padEnd(60)} | ${all.toFixed(0).padStart(6)} ms  ${allKey.slice(0, 70)}`);
    }
  }
} finally {
  await session.close();
  rmSync(copy, { recursive: true, force: true });
}
