import { userIsActive } from './userInput';

// Work done in the page's idle moments, a few milliseconds at a time, so that a keystroke or a
// scroll arriving meanwhile waits at most about one slice. Every piece of such work of the page
// (an index put in order, a screen's search texts worked out) shares one queue, taken in turn.
const SLICE_MS = 8;
// How long the queue may wait for an idle moment. While the page is busy for seconds on end (the
// tables loading at start, a screen that renders often) it gets none, and what the slices prepare
// (an index put in order for a screen's ranges) would not be ready for minutes; one slice then
// runs anyway. Being one queue, however many works are pending, a busy page gives them at most one
// slice in each such wait.
const LONGEST_WAIT_MS = 100;
// A work whose last slice ran this much over its budget (one step of it is long) is not forced in
// while the user is at work on the page: it waits for a real idle moment, or for the user to stop.
const LONG_STEP_MS = 4 * SLICE_MS;

// An idle period of the engine may last up to 50 ms, but an input that arrives during it waits for
// the slice that took it: a slice never works longer than SLICE_MS (at least one batch of one
// work), and takes the next idle moment for the rest.
type Slice = (budgetMs: number, forced: boolean) => void;
const whenIdle: (slice: Slice) => number =
  typeof requestIdleCallback === 'function'
    ? (slice) =>
        requestIdleCallback((deadline) => slice(deadline.didTimeout ? SLICE_MS : Math.min(SLICE_MS, deadline.timeRemaining()), deadline.didTimeout), {
          timeout: LONGEST_WAIT_MS,
        })
    : (slice) => setTimeout(() => slice(SLICE_MS, false), 1) as unknown as number;
const cancelIdle = (handle: number) =>
  typeof cancelIdleCallback === 'function' ? cancelIdleCallback(handle) : clearTimeout(handle);

/** One piece of idle work: works until the clock reaches `until` (one batch at least); answers whether work is left. */
type Work = (until: number) => boolean;

interface Queued {
  work: Work;
  stopped: boolean;
  /** Its last slice went LONG_STEP_MS over the budget. */
  long: boolean;
}

// In turn: the work that had the last slice goes to the end of the queue.
const queue = new Set<Queued>();
let pending = 0;

function request(): void {
  if (pending === 0 && queue.size > 0) pending = whenIdle(runSlice);
}

function runSlice(budgetMs: number, forced: boolean): void {
  pending = 0;
  const holdLong = forced && userIsActive();
  const until = performance.now() + budgetMs;
  for (const entry of [...queue]) {
    if (entry.stopped || (holdLong && entry.long)) continue;
    queue.delete(entry);
    const more = entry.work(until);
    entry.long = performance.now() - until > LONG_STEP_MS;
    // A work stopped from inside its own slice stays out.
    if (more && !entry.stopped) queue.add(entry);
    if (performance.now() >= until) break;
  }
  request();
}

function enqueue(work: Work): () => void {
  const entry: Queued = { work, stopped: false, long: false };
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
