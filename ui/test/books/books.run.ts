// The long property run of the books, kept out of the test command: bench/ui/books/run.sh.
// BOOKS_FIRST_SEED, BOOKS_SEEDS and BOOKS_STEPS choose the seeds and the length of each run;
// BOOKS_REPORT names a file that receives the summary and the report of every failing seed.
import { writeFileSync } from 'node:fs';
import { expect, it, vi } from 'vitest';
import { useTimeZone } from '../../store/formatters.cases';
import { checkSeed } from './booksRun';

vi.mock('../../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));

useTimeZone('Indian/Antananarivo');

const first = Number(process.env.BOOKS_FIRST_SEED ?? 1);
const seeds = Number(process.env.BOOKS_SEEDS ?? 20);
const steps = Number(process.env.BOOKS_STEPS ?? 200);

it(`keeps the books true over seeds ${first} to ${first + seeds - 1}, ${steps} steps each`, async () => {
  const started = Date.now();
  const reports: string[] = [];
  for (let seed = first; seed < first + seeds; seed += 1) {
    const report = await checkSeed(seed, steps);
    if (report) reports.push(report);
  }
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  const summary = `books: seeds ${first}-${first + seeds - 1}, ${seeds * steps} steps, ${reports.length} failed, ${seconds} s`;
  const text = [summary, ...reports].join('\n') + '\n';
  if (process.env.BOOKS_REPORT) writeFileSync(process.env.BOOKS_REPORT, text);
  else console.log(text);
  expect(reports.length, 'seeds that broke the books, reported above').toBe(0);
}, 24 * 3600_000);
