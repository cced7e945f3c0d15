// The books stay true whatever the shop does, in whatever order: a few seeded runs of its own
// operations on a real store, every invariant checked after each step. More seeds and longer runs:
// bench/ui/books/run.sh.
import { expect, it, vi } from 'vitest';
import { useTimeZone } from '../store/formatters.cases';
import { checkSeed } from './books/booksRun';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));

useTimeZone('Indian/Antananarivo');

it.each([1, 2, 3, 4])('keeps the books true over a random day-to-day run (seed %i)', async (seed) => {
  const report = await checkSeed(seed, 80);
  expect(report, report).toBeUndefined();
});
