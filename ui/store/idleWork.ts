import { userIsActive } from './userInput';

// Work done in the page's idle moments, a few milliseconds at a time, so that a keystroke or a
// scroll arriving meanwhile waits at most about one slice. Every piece of such work of the page
// (an index put in order, a screen's search texts worked out) shares one queue, taken in turn.
const SLICE_MS = 8;
// How long the queue may wait for an idle moment. While the page is busy for seconds on end (the
// tables loading at start, a screen that renders often) it gets none, and what the slices prepare
// would not be ready for minutes; one slice then runs anyway, unless the user is at work on the
// page (the slice waits for a real idle moment then). Being one queue, however many works are
// pending, a busy page gives them at most one slice in each such wait.
const LONGEST_WAIT_MS = 100;

// An idle period of the engine may last up to 50 ms, but an input that arrives during it waits for
// the slice that took it: a slice never works longer than SLICE_MS (at least one batch of one
// work), and takes the next idle moment for the rest.
// `null`: the wait ran out while the user is at work on the page; the slice is asked for again.
type Schedule = (callback: (budgetMs: number | null) => void) => number;
const whenIdle: Schedule =
  typeof requestIdleCallback === 'function'
    ? (callback) =>
        requestIdleCallback(
          (deadline) => {
            if (!deadline.didTimeout) callback(Math.min(SLICE_MS, deadline.timeRemaining()));
            else callback(userIsActive() ? null : SLICE_MS);
          },
          { timeout: LONGEST_WAIT_MS },
        )
    : (callback) => setTimeout(() => callback(SLICE_MS), 1) as unknown as number;
const cancelIdle = (handle: number) =>
  typeof cancelIdleCallback === 'function' ? cancelIdleCallback(handle) : clearTimeout(handle);

/** One piece of idle work: works until the clock reaches `until` (one batch at least); answers whether work is left. */
type Work = (until: number) => boolean;

interface Queued {
  work: Work;
  stopped: boolean;
}

// In turn: the work that had the last slice goes to the end of the queue.
const queue = new Set<Queued>();
let pending = 0;

function request(): void {
  if (pending === 0 && queue.size > 0) pending = whenIdle(runSlice);
}

function runSlice(budgetMs: number | null): void {
  pending = 0;
  if (budgetMs === null) {
    request();
    return;
  }
  const until = performance.now() + budgetMs;
  for (const entry of [...queue]) {
    if (entry.stopped) continue;
    queue.delete(entry);
    // A work stopped from inside its own slice stays out.
    if (entry.work(until) && !entry.stopped) queue.add(entry);
    if (performance.now() >= until) break;
  }
  request();
}

function enqueue(work: Work): () => void {
  const entry: Queued = { work, stopped: false };
  queue.add(entry);
  request();
  return () => {
    entry.stopped = true;
    queue.delete(entry);
    if (queue.size === 0 && pending !== 0) {
      cancelIdle(pending);
      pending = 0;
    }
  };
}

/** Calls `visit` on every row in idle slices; answers a function that stops the walk. */
export function walkWhenIdle<T>(rows: readonly T[], visit: (row: T) => unknown): () => void {
  if (rows.length === 0) return () => undefined;
  let next = 0;
  return enqueue((until) => {
    while (next < rows.length) {
      const end = Math.min(rows.length, next + 256);
      for (; next < end; next += 1) visit(rows[next]);
      if (performance.now() >= until) break;
    }
    return next < rows.length;
  });
}

/** Calls `step` in idle slices until it answers false; answers a function that stops it. */
export function sliced(step: () => boolean): () => void {
  let stopped = false;
  const stop = enqueue((until) => {
    while (!stopped) {
      if (!step()) return false;
      if (performance.now() >= until) break;
    }
    return !stopped;
  });
  return () => {
    stopped = true;
    stop();
  };
}
