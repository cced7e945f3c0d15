// "Vente Validée !" must mean the sale is on the disk: in the real shell, traced, each posted
// sale's records reach the store's log and the log is synced before the page hears of the
// commit. The tracer holds every sync after it returns, so a page told early shows at once.
// bench/powercut runs the same record long and opens every state a power cut could leave.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { expect, it } from 'vitest';
import { buildShellKillPage } from '../kill/shellLane';
import { orderFigures, recordPostings, seededHome } from '../kill/tracedPostings';

const SALES = 8;
const SYNC_HOLD_US = 30_000;

it(`syncs the store's log before the page hears of each of ${SALES} sales`, async () => {
  const work = await mkdtemp(path.join(tmpdir(), 'velorane-sync-order-'));
  try {
    const page = await buildShellKillPage();
    await seededHome(path.join(work, 'base'), page);
    const { events } = await recordPostings(path.join(work, 'base'), path.join(work, 'record'), page, SALES, path.join(work, 'trace.txt'), SYNC_HOLD_US);
    const order = orderFigures(events, SYNC_HOLD_US);
    console.log(order.lines.join('\n'));
    expect(order.unsynced).toEqual([]);
    expect(order.startsUnsynced).toEqual([]);
    expect(order.early).toEqual([]);
    expect(order.shortestGap).toBeGreaterThanOrEqual((SYNC_HOLD_US * 0.9) / 1e6);
  } finally {
    await rm(work, { recursive: true, force: true });
  }
}, 180_000);
