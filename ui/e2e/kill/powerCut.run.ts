// Power cuts of the shell, simulated: sales are posted in the real shell run under strace, which
// records every write, sync, rename, truncation and removal the engine makes in the shop's store,
// and the lines the page prints once it hears that a sale committed. From that record:
//  1. each sale's order of events: its records written to the store's log, the log synced, and
//     only then the page told (every sync is held back a while by the tracer, so a page told
//     before its sync returned would be told too early by at least that while);
//  2. every state of the store folder that a power cut could leave (diskStates.ts), each opened
//     in the real shell: every sale acknowledged before the cut must be there and whole, nothing
//     of a sale left half, and the store never deleted.
// Run by bench/powercut/run.sh (POWERCUT_SALES sales, POWERCUT_LANES shells at once).
import { cpSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { expect, it } from 'vitest';
import { powerCutStates, stateKey, type DiskState } from './diskStates';
import { shopStoreFolder } from './levelDbLog';
import { logWriteFigures, transactionWrites } from './logWrites';
import { buildShellKillPage, freshLaneHome, PostingShell } from './shellLane';
import { acknowledgements, orderFigures, recordPostings, seededHome } from './tracedPostings';

const SALES = Number(process.env.POWERCUT_SALES ?? 180);
const LANES = Number(process.env.POWERCUT_LANES ?? 2);
/** How long the tracer holds every sync after it returns. */
const SYNC_HOLD_US = Number(process.env.POWERCUT_SYNC_HOLD_US ?? 30_000);
/** Past this many minutes of opening states, no lane opens another (the figures say how many were). */
const MINUTES = Number(process.env.POWERCUT_MINUTES ?? Infinity);
const OUT = path.join(process.env.VELORANE_BUILD_DIR ?? tmpdir(), 'bench-powercut');

interface Replay {
  label: string;
  acked: number;
  problems: string[];
  /** Milliseconds spent in each step of the open. */
  steps: Record<string, number>;
  /** The first start failed to report and the shell was started again. */
  restarted?: boolean;
  /** The shell cut a log at its first damaged record; records that passed their checks went too. */
  cut?: boolean;
  droppedValid?: boolean;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** Opens one state in the shell: what it must hold and what it must not. */
async function openState(baseHome: string, page: string, state: DiskState, acked: number[], lane: string): Promise<Replay> {
  const steps: Record<string, number> = {};
  let mark = Date.now();
  const step = (name: string) => {
    const now = Date.now();
    steps[name] = now - mark;
    mark = now;
  };
  const home = await freshLaneHome(lane);
  try {
    cpSync(baseHome, home, { recursive: true });
    const store = shopStoreFolder(home);
    rmSync(store, { recursive: true, force: true });
    mkdirSync(store, { recursive: true });
    for (const [name, bytes] of state.files) writeFileSync(path.join(store, name), bytes);
    step('copy');
    const shell = await PostingShell.start(home, page, lane, { post: false });
    step('start');
    try {
      const report = await shell.report();
      step('check');
      const problems = [...report.problems];
      if (report.seeded) problems.push(`store emptied (${report.counts.sales} sales)`);
      const missing = acked.filter((saleId) => !report.saleIds.includes(saleId));
      if (missing.length > 0) problems.push(`acknowledged sales missing: ${missing.join(' ')}`);
      for (const line of shell.engineStoreLines()) if (/corrupt/i.test(line)) problems.push(line);
      const output = shell.app.output();
      if (output.includes('record store left as it is')) problems.push('the shell left the store as it was');
      if (output.includes('holds less than its copy')) problems.push('the store held less than the copy of an earlier start');
      const cut = /cut to \d+ bytes|ended inside a record/.test(output);
      return { label: state.label, acked: acked.length, problems, steps, cut, droppedValid: output.includes('records that passed their checks') };
    } finally {
      await shell.kill();
      step('kill');
    }
  } finally {
    rmSync(home, { recursive: true, force: true });
    step('remove');
  }
}

/**
 * A shell that ends or loses its page before it reports may be the state's doing or the busy
 * machine's: it is started once more on the same state, and fails the state if it does so again.
 */
async function openStateAgainOnce(baseHome: string, page: string, state: DiskState, acked: number[], lane: string): Promise<Replay> {
  let first: unknown;
  for (let attempt = 0; attempt < 2; attempt += 1) {
    try {
      const result = await openState(baseHome, page, state, acked, lane);
      return { ...result, restarted: attempt > 0 };
    } catch (error) {
      first ??= error;
      console.warn(`${state.label}: the shell failed to report (${attempt === 0 ? 'starting it again' : 'twice'}): ${String(error).split('\n')[0]}`);
    }
  }
  return { label: state.label, acked: acked.length, problems: [`no report from two starts: ${String(first).split('\n')[0]}`], steps: {}, restarted: true };
}

it(`keeps every acknowledged sale through every simulated power cut of ${SALES} sales`, async () => {
  mkdirSync(OUT, { recursive: true });
  const page = await buildShellKillPage();
  const work = await mkdtemp(path.join(tmpdir(), 'velorane-powercut-'));
  try {
    // The shop before the run: seeded and on the disk.
    const baseHome = path.join(work, 'base');
    await seededHome(baseHome, page);
    const { store, initial, events } = await recordPostings(baseHome, path.join(work, 'record'), page, SALES, path.join(OUT, 'trace.txt'), SYNC_HOLD_US);
    const acks = acknowledgements(events);
    const writes = events.filter((event) => event.kind === 'write');
    console.log(`recorded: ${acks.size} sales acknowledged by the page, ${writes.length} writes (${writes.reduce((sum, event) => sum + (event.kind === 'write' ? event.data.length : 0), 0)} bytes) and ${events.filter((event) => event.kind === 'sync').length} syncs in the store, ${events.length} events`);

    // 1. Written, synced, then told.
    const order = orderFigures(events, SYNC_HOLD_US);
    for (const line of order.lines) console.log(line);
    for (const line of logWriteFigures(transactionWrites(initial, events))) console.log(line);
    // Checked softly: the power cuts below still say what a sale that is not on the disk leaves.
    expect.soft(order.unsynced).toEqual([]);
    expect.soft(order.startsUnsynced).toEqual([]);
    expect.soft(order.early).toEqual([]);
    expect.soft(order.shortestGap).toBeGreaterThanOrEqual((SYNC_HOLD_US * 0.9) / 1e6);

    // 2. Every power-cut state, opened once each.
    const states = powerCutStates(store, initial, events);
    const distinct = new Map<string, DiskState>();
    for (const state of states) {
      const key = stateKey(state.files);
      const seen = distinct.get(key);
      if (!seen || seen.deadline < state.deadline) distinct.set(key, state);
    }
    const kinds = (list: DiskState[]) => ['after', 'torn', 'zeros', 'zeroed', 'stale'].map((kind) => `${list.filter((state) => state.label.startsWith(kind)).length} ${kind}`).join(', ');
    console.log(`cut points: ${states.length} (${kinds(states)}); distinct store states: ${distinct.size} (${kinds([...distinct.values()])})`);
    // In a random order: a run stopped by its minutes still spans the whole record.
    const queue = [...distinct.values()];
    for (let at = queue.length - 1; at > 0; at -= 1) {
      const other = Math.floor(Math.random() * (at + 1));
      [queue[at], queue[other]] = [queue[other], queue[at]];
    }
    const results: Replay[] = [];
    const replayStart = Date.now();
    const stopAt = replayStart + MINUTES * 60_000;
    const elapsed = () => `${((Date.now() - replayStart) / 60_000).toFixed(1)} min`;
    await Promise.all(
      Array.from({ length: LANES }, async (_, lane) => {
        for (let state = queue.shift(); state && Date.now() < stopAt; state = queue.shift()) {
          const deadline = state.deadline;
          const acked = [...acks].filter(([, at]) => at < deadline).map(([saleId]) => saleId);
          const result = await openStateAgainOnce(baseHome, page, state, acked, `cut${lane}`);
          results.push(result);
          if (result.problems.length > 0) console.warn(`${result.label}: ${result.problems.join(' | ')}`);
          if (results.length % 25 === 0) console.log(`  ${results.length} of ${distinct.size} states opened (${elapsed()})`);
        }
      }),
    );
    const failed = results.filter((result) => result.problems.length > 0);
    const ackedCounts = results.map((result) => result.acked);
    console.log(`power cuts: ${results.length} of ${distinct.size} store states opened in the shell (${LANES} at once, ${elapsed()}), ${results.length - failed.length} with every acknowledged sale whole, ${failed.length} failed; acknowledged sales per state: ${Math.min(...ackedCounts)} to ${Math.max(...ackedCounts)}; ${results.filter((result) => result.restarted).length} started a second time`);
    const timed = results.filter((result) => !result.restarted);
    console.log(`repairs: the shell cut a log in ${results.filter((result) => result.cut).length} states, records that passed their checks among what it cut in ${results.filter((result) => result.droppedValid).length}`);
    console.log(`time per open, median: ${Object.keys(timed[0]?.steps ?? {}).map((name) => `${name} ${median(timed.map((result) => result.steps[name]))} ms`).join(', ')}`);
    writeFileSync(path.join(OUT, 'results.json'), JSON.stringify(results, null, 1));
    expect(states.length).toBeGreaterThanOrEqual(1000);
    expect(failed).toEqual([]);
    if (Date.now() < stopAt) expect(results.length).toBe(distinct.size);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}, 4 * 3600_000);
