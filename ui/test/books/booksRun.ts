// A property run of the books: a seeded sequence of the shop's own operations on a real store
// (fake-indexeddb), with the clock moving in the shop's zone and every invariant checked after
// each step; a failing sequence is shrunk to the shortest one that still fails the same way.
import { vi } from 'vitest';
import { askConfirmation } from '../../bridge/messages';
import { formatDateTime, ShopDatabase } from '../../store';
import { seededRandom } from '../../store/testing';
import { BooksFault, BooksWatch } from './invariants';
import { applyOperation, drawOperations, openTheShop, type Operation } from './operations';

/** 08:00 in Madagascar on 1 March 2026. */
const START = new Date('2026-03-01T08:00:00.000+03:00').getTime();

export interface RunFailure {
  /** The invariant broken, or "step threw" for an operation that failed outright. */
  invariant: string;
  message: string;
  /** Index of the step after which it was found. */
  step: number;
}

export interface RunResult {
  failure?: RunFailure;
  /** What each step did, in words, with the local time it ran at. */
  log: string[];
}

let serial = 0;

/**
 * Runs the operations on a new store, checking the books after each; stops at the first fault.
 * Needs `bridge/messages` mocked: every question is answered yes, no message is shown.
 */
export async function runBooks(operations: readonly Operation[]): Promise<RunResult> {
  vi.mocked(askConfirmation).mockResolvedValue(true);
  // Refusals (a sale edited below what its debt received, …) write their diagnostic line.
  const diagnostics = vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(START);
  serial += 1;
  const database = new ShopDatabase({ name: `books-run-${serial}` });
  const log: string[] = [];
  try {
    await openTheShop(database);
    const watch = new BooksWatch(START);
    for (const [step, operation] of operations.entries()) {
      try {
        const done = await applyOperation(database, operation);
        log.push(`${formatDateTime(new Date())}  ${done}`);
        await watch.check(database);
      } catch (error) {
        const invariant = error instanceof BooksFault ? error.invariant : 'step threw';
        const message = error instanceof Error ? error.message : String(error);
        return { failure: { invariant, message, step }, log };
      }
    }
    return { log };
  } finally {
    vi.useRealTimers();
    diagnostics.mockRestore();
    database.close();
    await database.delete();
  }
}

/**
 * The shortest sequence found that fails with the same invariant: the steps after the failure
 * dropped, then ever smaller runs of steps taken out while the failure stays (delta debugging),
 * down to single steps.
 */
export async function shrinkBooks(operations: readonly Operation[], failure: RunFailure): Promise<Operation[]> {
  const stillFails = async (candidate: readonly Operation[]) => (await runBooks(candidate)).failure?.invariant === failure.invariant;
  let current = operations.slice(0, failure.step + 1);
  let parts = 2;
  while (current.length > 1) {
    const size = Math.ceil(current.length / parts);
    let shrunk = false;
    for (let start = 0; start < current.length; start += size) {
      const candidate = [...current.slice(0, start), ...current.slice(start + size)];
      if (await stillFails(candidate)) {
        current = candidate;
        parts = Math.max(2, parts - 1);
        shrunk = true;
        break;
      }
    }
    if (shrunk) continue;
    if (size === 1) break;
    parts = Math.min(current.length, parts * 2);
  }
  return current;
}

/** Runs seed `seed` for `steps` steps; on a fault, answers the report of its shortest form. */
export async function checkSeed(seed: number, steps: number): Promise<string | undefined> {
  const operations = drawOperations(seededRandom(seed), steps);
  const { failure } = await runBooks(operations);
  if (!failure) return undefined;
  const shortest = await shrinkBooks(operations, failure);
  const replay = await runBooks(shortest);
  const lines = replay.log.map((line, index) => `  ${String(index + 1).padStart(3)}. ${line}`).join('\n');
  return [
    `seed ${seed}: ${failure.message} (step ${failure.step + 1} of ${steps})`,
    `shortest sequence that fails the same way (${shortest.length} steps):`,
    lines,
    `  → ${replay.failure?.message ?? 'passes when run again'}`,
  ].join('\n');
}
