// Sales posted while the browser is killed (SIGKILL, the whole process group) at random moments:
// after every restart on the same profile the store must hold every sale whole, every sale that
// was reported posted, and nothing left over from a posting cut short.
//
// One thing is the engine's and not the program's: now and then (about one kill in a hundred
// here) a kill lands between the two writes of a record of the engine's store log; the engine
// skips that tail at the next start, appends behind it, and at the start after that finds its
// own file torn ("Corruption: checksum mismatch") and starts it afresh, empty. The shell cuts
// such a tail before its engine opens the profile (e2e/shell/salesKill.e2e.ts); a bare browser
// does not. Such a start is counted and the lane goes on from the empty store; a store that kept
// some posted sales and lost others fails the test.
import { spawn, type ChildProcess } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { availableParallelism, tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { CHROMIUM_ARGS, CHROMIUM_PATH } from '../harness/browser';
import { storeLogTail } from '../kill/levelDbLog';

const KILL_PAGE = fileURLToPath(new URL('../kill/', import.meta.url));
// One browser per core, up to eight: on a small machine the lanes would only slow each other.
const LANES = Number(process.env.KILL_LANES ?? Math.min(8, availableParallelism()));
const KILLS_PER_LANE = Number(process.env.KILL_PER_LANE ?? 25);
/** After the page has reported its check and posted its first sale, the kill lands within this. */
const MAX_KILL_DELAY_MS = 250;
const REPORT_TIMEOUT_MS = 30_000;
// Nothing that the page does not need starts with the browser: every cycle pays its start.
const QUICK_START_ARGS = [
  '--disable-extensions', '--disable-default-apps', '--disable-breakpad', '--no-default-browser-check', '--mute-audio',
  '--no-pings', '--disable-features=Translate,MediaRouter,OptimizationHints',
];

interface Report {
  lane: string;
  problems: string[];
  saleIds: number[];
  counts: Record<string, number>;
  durability: string;
  /** The store was empty at this start, so the page filled it with the shop again. */
  seeded: boolean;
}

type Waiter = (value: unknown) => void;

/** What the pages tell the test, per lane. */
class LaneState {
  readonly posted = new Set<number>();
  readonly problems: string[] = [];
  private waiting: { kind: string; resolve: Waiter }[] = [];

  receive(kind: string, body: Record<string, unknown>): void {
    if (kind === 'posted') this.posted.add(body.saleId as number);
    if (kind === 'problem') this.problems.push(String(body.problem));
    const ready = this.waiting.filter((waiter) => waiter.kind === kind);
    this.waiting = this.waiting.filter((waiter) => waiter.kind !== kind);
    for (const waiter of ready) waiter.resolve(body);
  }

  next<T>(kind: string, timeoutMs: number): Promise<T> {
    return new Promise<T>((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no ${kind} within ${timeoutMs} ms`)), timeoutMs);
      this.waiting.push({ kind, resolve: (value) => (clearTimeout(timer), resolve(value as T)) });
    });
  }
}

let dist: string;
let server: Server;
let baseUrl: string;
const lanes = new Map<string, LaneState>();
const profiles: string[] = [];

beforeAll(async () => {
  dist = await mkdtemp(path.join(tmpdir(), 'velorane-kill-page-'));
  await build({
    root: KILL_PAGE,
    configFile: false,
    logLevel: 'warn',
    base: './',
    build: { outDir: dist, emptyOutDir: true, target: 'chrome102', minify: false, modulePreload: { polyfill: false } },
  });
  server = createServer((req, res) => {
    const url = new URL(req.url ?? '/', 'http://x');
    if (req.method === 'POST') {
      let body = '';
      req.on('data', (chunk) => (body += chunk));
      req.on('end', () => {
        const message = JSON.parse(body) as Record<string, unknown>;
        lanes.get(String(message.lane))?.receive(url.pathname.slice(1), message);
        res.writeHead(204).end();
      });
      return;
    }
    const file = path.join(dist, url.pathname === '/' ? 'index.html' : path.normalize(url.pathname));
    readFile(file.startsWith(dist) ? file : path.join(dist, 'index.html'))
      .then((content) => res.writeHead(200, { 'content-type': file.endsWith('.js') ? 'text/javascript' : 'text/html' }).end(content))
      .catch(() => res.writeHead(404).end());
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  baseUrl = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
}, 120_000);

afterAll(async () => {
  await new Promise((resolve) => server?.close(resolve));
  await Promise.all([dist, ...profiles].filter(Boolean).map((dir) => rm(dir, { recursive: true, force: true })));
});

// Browsers still running, by process group: if the test process ends early they go with it.
const running = new Set<number>();
process.on('exit', () => {
  for (const group of running) {
    try {
      process.kill(-group, 'SIGKILL');
    } catch {
      // Already gone.
    }
  }
});

/** Whether any process of the group is still alive (zombies waiting to be reaped do not count). */
function groupAlive(group: number): boolean {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const [state, , pgid] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(pgid) === group && state !== 'Z') return true;
    } catch {
      // The process ended while being read.
    }
  }
  return false;
}

function startBrowser(profile: string, lane: string): ChildProcess {
  const browser = spawn(
    CHROMIUM_PATH,
    [...CHROMIUM_ARGS, ...QUICK_START_ARGS, '--headless', `--user-data-dir=${profile}`, `${baseUrl}/index.html?lane=${lane}`],
    { detached: true, stdio: 'ignore' },
  );
  running.add(browser.pid as number);
  return browser;
}

/**
 * SIGKILL to the browser and every process it started, then wait until all of them are gone, as
 * after a power cut: no process of the old run may still hold the profile when the next starts.
 */
async function kill(browser: ChildProcess): Promise<void> {
  const group = browser.pid as number;
  const exited = browser.exitCode !== null || browser.signalCode !== null ? Promise.resolve() : new Promise((resolve) => browser.once('exit', resolve));
  try {
    process.kill(-group, 'SIGKILL');
  } catch {
    // Already gone.
  }
  await exited;
  for (let waited = 0; groupAlive(group); waited += 20) {
    if (waited > 10_000) throw new Error(`processes of group ${group} outlive SIGKILL`);
    await sleep(20);
  }
  running.delete(group);
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** How the logs of the profile's IndexedDB stores end. */
function storeEnds(profile: string): string[] {
  const stores = path.join(profile, 'Default', 'IndexedDB');
  let names: string[] = [];
  try {
    names = readdirSync(stores).filter((name) => name.endsWith('.leveldb'));
  } catch {
    return [];
  }
  return names.map((name) => storeLogTail(path.join(stores, name))?.end ?? 'whole');
}

/** Kills and restarts one profile's browser `kills` times, checking the store at every start. */
let stopped = false;

interface LaneResult {
  kills: number;
  /** Sales found whole, summed over every start. */
  checked: number;
  /** Starts at which the engine had discarded its database. */
  restarts: number;
  /** Kills after which a store's log ended inside a record. */
  tornTails: number;
  durability: string;
}

async function runLane(lane: string, kills: number): Promise<LaneResult> {
  const state = new LaneState();
  lanes.set(lane, state);
  const profile = await mkdtemp(path.join(tmpdir(), `velorane-kill-${lane}-`));
  profiles.push(profile);
  let done = 0;
  let checked = 0;
  let restarts = 0;
  let tornTails = 0;
  let last: Report | undefined;
  for (let cycle = 0; cycle <= kills && !stopped; cycle += 1) {
    const report = state.next<Report>('report', REPORT_TIMEOUT_MS);
    const browser = startBrowser(profile, lane);
    try {
      last = await report;
      expect(last.problems, `lane ${lane}, start ${cycle}`).toEqual([]);
      if (cycle > 0 && last.seeded) {
        console.warn(`lane ${lane}, start ${cycle}: the engine discarded its database (${state.posted.size} posted sales)`);
        restarts += 1;
        state.posted.clear();
      }
      const lost = [...state.posted].filter((saleId) => !last!.saleIds.includes(saleId));
      expect(lost, `lane ${lane}, start ${cycle}: posted sales missing (${JSON.stringify(last.counts)})`).toEqual([]);
      checked += last.counts.sales;
      if (cycle === kills) break;
      await state.next('posted', REPORT_TIMEOUT_MS);
      await sleep(Math.random() * MAX_KILL_DELAY_MS);
    } finally {
      await kill(browser);
    }
    done += 1;
    const ends = storeEnds(profile);
    if (ends.includes('torn')) {
      console.warn(`lane ${lane}, kill ${cycle + 1}: a store's log ends inside a record`);
      tornTails += 1;
    }
    if (ends.includes('damaged')) console.warn(`lane ${lane}, kill ${cycle + 1}: a store's log is damaged before its end`);
    expect(state.problems).toEqual([]);
  }
  return { kills: done, checked, restarts, tornTails, durability: last?.durability ?? '' };
}

it(`keeps every sale whole through ${LANES * KILLS_PER_LANE} kills of the browser while posting`, async () => {
  // A failing lane stops the others, so that no browser outlives the test.
  const settled = await Promise.allSettled(
    Array.from({ length: LANES }, (_, lane) =>
      runLane(String(lane), KILLS_PER_LANE).catch((error: unknown) => {
        stopped = true;
        throw error;
      }),
    ),
  );
  const failure = settled.find((result) => result.status === 'rejected');
  if (failure) throw failure.reason;
  const results = settled.map((result) => (result as PromiseFulfilledResult<Awaited<ReturnType<typeof runLane>>>).value);
  const total = (field: 'kills' | 'checked' | 'restarts' | 'tornTails') => results.reduce((sum, result) => sum + result[field], 0);
  console.log(`browser kills: ${total('kills')} in ${LANES} lanes, torn log tails after a kill: ${total('tornTails')}, stores deleted at a start: ${total('restarts')}, sales checked: ${total('checked')}`);
  expect(total('kills')).toBe(LANES * KILLS_PER_LANE);
  expect(results.map((result) => result.durability)).toEqual(results.map(() => 'strict'));
  // Every start checked a store holding sales, but for the few the engine started afresh.
  expect(total('checked')).toBeGreaterThan(LANES * KILLS_PER_LANE * 3);
  expect(total('restarts')).toBeLessThanOrEqual(Math.ceil(LANES * KILLS_PER_LANE * 0.1));
}, 600_000);
