// What the store flush before each commit costs a posting in the real shell: the same posting
// page built twice, with the flush and without it, each run in turn on a copy of one seeded shop
// (rounds alternate, so that a machine's drift falls on both). A round times FLUSH_SALES sales
// after FLUSH_WARMUP, from the page's line about one to its line about the last.
// Run by bench/storeflush/run.sh.
import { cpSync, rmSync } from 'node:fs';
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { expect, it } from 'vitest';
import { buildShellKillPage, PostingShell } from './shellLane';
import { seededHome } from './tracedPostings';

const ROUNDS = Number(process.env.FLUSH_ROUNDS ?? 3);
const SALES = Number(process.env.FLUSH_SALES ?? 100);
const WARMUP = Number(process.env.FLUSH_WARMUP ?? 10);

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** Milliseconds per posting over one round, on a fresh copy of the seeded shop. */
async function round(baseHome: string, page: string, home: string): Promise<number> {
  cpSync(baseHome, home, { recursive: true });
  const shell = await PostingShell.start(home, page, 'cost');
  try {
    await shell.untilPosted(WARMUP);
    const start = performance.now();
    for (let count = WARMUP + 10; count < WARMUP + SALES + 10; count += 10) await shell.untilPosted(Math.min(count, WARMUP + SALES));
    return (performance.now() - start) / SALES;
  } finally {
    await shell.kill();
    rmSync(home, { recursive: true, force: true });
  }
}

it(`times ${ROUNDS} rounds of ${SALES} sales with the store flush and without it`, async () => {
  const pages = { with: await buildShellKillPage(), without: await buildShellKillPage({ storeFlush: false }) };
  const work = await mkdtemp(path.join(tmpdir(), 'velorane-flush-cost-'));
  try {
    const baseHome = path.join(work, 'base');
    await seededHome(baseHome, pages.with);
    const times: Record<keyof typeof pages, number[]> = { with: [], without: [] };
    for (let index = 0; index < ROUNDS; index += 1) {
      for (const variant of index % 2 === 0 ? (['without', 'with'] as const) : (['with', 'without'] as const)) {
        times[variant].push(await round(baseHome, pages[variant], path.join(work, `${variant}-${index}`)));
      }
    }
    const shown = (values: number[]) => values.map((value) => value.toFixed(1)).join(', ');
    console.log(`flush cost: ms per posting without the flush ${shown(times.without)} (median ${median(times.without).toFixed(1)}), with it ${shown(times.with)} (median ${median(times.with).toFixed(1)}); ${SALES} sales a round after ${WARMUP}`);
    console.log(`flush cost: ${(median(times.with) - median(times.without)).toFixed(1)} ms per posting (medians), ${((median(times.with) / median(times.without) - 1) * 100).toFixed(0)} %`);
    expect(times.with).toHaveLength(ROUNDS);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}, 3600_000);
