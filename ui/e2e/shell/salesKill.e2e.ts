// Sales posted in the real shell while it is killed (SIGKILL to the shell and its engine
// processes at once, as a power cut stops them), then started again on the same profile: every
// start must find every sale whole, every sale reported posted, and never an emptied store.
//
// The engine writes each record of its store's log as two writes, a header and then its
// payload: a kill between them leaves a header with nothing after it. The engine skips such a
// tail when it opens the store, then goes on appending to the same file behind it, and at the
// next open reads that header over the new records, finds the checksum wrong and deletes the
// whole store. The first test leaves that tail by hand; the second kills at random moments.
//
// SHELL_KILL_LANES × SHELL_KILL_PER_LANE sets the size of the random run (bench/kill runs it long);
// SHELL_KILL_MINUTES ends it sooner: past that, no lane kills again (each still checks its last start).
import { appendFileSync, cpSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import path from 'node:path';
import { rm } from 'node:fs/promises';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { activeLog, shopStoreFolder, storeLogTail } from '../kill/levelDbLog';
import { buildShellKillPage, freshLaneHome, PostingShell } from '../kill/shellLane';

// A shell and its engine keep two cores busy while they start: one lane on a machine of fewer than four.
const LANES = Number(process.env.SHELL_KILL_LANES ?? (availableParallelism() < 4 ? 1 : 2));
const KILLS_PER_LANE = Number(process.env.SHELL_KILL_PER_LANE ?? 8);
const STOP_AT = Date.now() + Number(process.env.SHELL_KILL_MINUTES ?? Infinity) * 60_000;
/** A long run prints each lane's figures every so many kills. */
const PROGRESS_EVERY = 25;
/** After the page has reported its check and posted its first sale, the kill lands within this. */
const MAX_KILL_DELAY_MS = 250;
/** What a kill between a record's two writes leaves: a whole header (a full record of 200 bytes), no payload. */
const TORN_HEADER = Uint8Array.from([0x5a, 0x17, 0xc3, 0x09, 200, 0, 1]);

let page: string;
const homes: string[] = [];

beforeAll(async () => {
  page = await buildShellKillPage();
}, 120_000);

afterAll(async () => {
  await Promise.all(homes.map((home) => rm(home, { recursive: true, force: true })));
});

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** A copy of the lane's store, for reading after the run, when a start found it short of sales. */
function keepForStudy(home: string, name: string): void {
  const to = path.join(process.env.VELORANE_BUILD_DIR ?? tmpdir(), 'bench-kill', name);
  cpSync(shopStoreFolder(home), to, { recursive: true });
  console.warn(`store kept in ${to}`);
}

async function laneHome(lane: string): Promise<string> {
  const home = await freshLaneHome(lane);
  homes.push(home);
  return home;
}

it('keeps every sale after a kill that cut a record of the store log short', async () => {
  const home = await laneHome('torn');
  const first = await PostingShell.start(home, page, 'torn');
  expect((await first.report()).seeded).toBe(true);
  await first.untilPosted(10);
  await first.kill();

  const log = activeLog(shopStoreFolder(home)) as string;
  appendFileSync(log, TORN_HEADER);
  expect(storeLogTail(shopStoreFolder(home))).toEqual({ end: 'torn', tornBytes: TORN_HEADER.length });

  const second = await PostingShell.start(home, page, 'torn');
  expect(second.app.output()).toContain(`${log} ended inside a record left unfinished by a hard stop: 7 bytes removed`);
  const afterTear = await second.report();
  expect(afterTear.seeded).toBe(false);
  expect(afterTear.problems).toEqual([]);
  expect(afterTear.saleIds).toEqual(expect.arrayContaining(first.posted()));
  await second.untilPosted(10);
  await second.kill();

  const third = await PostingShell.start(home, page, 'torn');
  const last = await third.report();
  await third.kill();
  expect(third.engineStoreLines().filter((line) => /corrupt/i.test(line))).toEqual([]);
  expect(last.seeded).toBe(false);
  expect(last.problems).toEqual([]);
  expect(last.saleIds).toEqual(expect.arrayContaining([...first.posted(), ...second.posted()]));
}, 180_000);

interface LaneResult {
  kills: number;
  /** Sales found whole, summed over every start. */
  checked: number;
  /** Kills after which the store's log ended inside a record. */
  tornTails: number;
  /** Starts tried again because the engine opened no debugging port in time. */
  slowStarts: number;
  /** Starts at which the engine had deleted the store, with its own lines about it. */
  wipes: { cycle: number; posted: number; lines: string[] }[];
}

/**
 * A start whose engine had not opened its debugging port in time (a loaded machine) is started
 * again: the store is not open before that port is, so such a start says nothing about it.
 */
async function startPosting(home: string, lane: string, result: LaneResult): Promise<PostingShell> {
  for (let attempt = 1; ; attempt += 1) {
    try {
      return await PostingShell.start(home, page, lane);
    } catch (error) {
      if (attempt === 3 || !/no debugging port/.test(String(error))) throw error;
      result.slowStarts += 1;
      console.warn(`lane ${lane}: a start opened no debugging port in time; started again`);
    }
  }
}

async function runLane(lane: string, kills: number): Promise<LaneResult> {
  const home = await laneHome(lane);
  const posted = new Set<number>();
  const result: LaneResult = { kills: 0, checked: 0, tornTails: 0, slowStarts: 0, wipes: [] };
  for (let cycle = 0; cycle <= kills; cycle += 1) {
    const shell = await startPosting(home, lane, result);
    try {
      const report = await shell.report();
      expect(report.problems, `lane ${lane}, start ${cycle}`).toEqual([]);
      expect(shell.app.output()).not.toContain('record store left as it is');
      const cut = /ended inside a record left unfinished by a hard stop: \d+ bytes removed/.exec(shell.app.output());
      if (cut) console.warn(`lane ${lane}, start ${cycle}: the shell cut the unfinished record (${cut[0]})`);
      expect(report.durability).toBe('strict');
      if (cycle > 0 && report.seeded) {
        result.wipes.push({ cycle, posted: posted.size, lines: shell.engineStoreLines() });
        console.warn(`lane ${lane}, start ${cycle}: the engine deleted the store (${posted.size} posted sales)\n${shell.engineStoreLines().join('\n')}`);
        posted.clear();
      }
      const lost = [...posted].filter((saleId) => !report.saleIds.includes(saleId));
      if (lost.length > 0) keepForStudy(home, `lost-${lane}-${cycle}`);
      expect(lost, `lane ${lane}, start ${cycle}: posted sales missing (${JSON.stringify(report.counts)})`).toEqual([]);
      result.checked += report.counts.sales;
      if (cycle === kills || Date.now() > STOP_AT) break;
      await shell.untilPosted(1);
      await sleep(Math.random() * MAX_KILL_DELAY_MS);
    } finally {
      await shell.kill();
      // Sent once committed: a sale reported before the kill must be there at the next start.
      for (const saleId of shell.posted()) posted.add(saleId);
    }
    result.kills += 1;
    if (result.kills % PROGRESS_EVERY === 0) console.log(`lane ${lane}: ${result.kills} kills, ${result.tornTails} torn log tails, ${result.checked} sales checked`);
    const tail = storeLogTail(shopStoreFolder(home));
    if (tail?.end === 'torn') {
      console.warn(`lane ${lane}, kill ${cycle + 1}: the store's log ends inside a record (${tail.tornBytes} bytes)`);
      result.tornTails += 1;
    }
    if (tail?.end === 'damaged') console.warn(`lane ${lane}, kill ${cycle + 1}: the store's log is damaged before its end`);
  }
  return result;
}

it(`keeps every sale and the store through ${LANES * KILLS_PER_LANE} kills of the shell while posting`, async () => {
  const results = await Promise.all(Array.from({ length: LANES }, (_, lane) => runLane(`lane${lane}`, KILLS_PER_LANE)));
  const total = (field: 'kills' | 'checked' | 'tornTails' | 'slowStarts') => results.reduce((sum, result) => sum + result[field], 0);
  const wipes = results.flatMap((result) => result.wipes);
  console.log(`shell kills: ${total('kills')}, torn log tails after a kill: ${total('tornTails')}, stores deleted at a start: ${wipes.length}, sales checked: ${total('checked')}, starts tried again: ${total('slowStarts')}`);
  if (Date.now() <= STOP_AT) expect(total('kills')).toBe(LANES * KILLS_PER_LANE);
  expect(total('checked')).toBeGreaterThan(total('kills'));
  expect(wipes).toEqual([]);
}, Math.max(1_800_000, KILLS_PER_LANE * 15_000));
