// Work done in the page's idle moments, a few milliseconds at a time, so that a keystroke or a
// scroll arriving meanwhile waits at most about one slice.
const SLICE_MS = 8;

// An idle period of the engine may last up to 50 ms: a slice takes what it offers (at least one
// batch), and only this long when the engine calls it because it waited too long for one.
type Schedule = (callback: (budgetMs: number) => void) => number;
const whenIdle: Schedule =
  typeof requestIdleCallback === 'function'
    ? (callback) => requestIdleCallback((deadline) => callback(deadline.didTimeout ? SLICE_MS : deadline.timeRemaining()), { timeout: 1_000 })
    : (callback) => setTimeout(() => callback(SLICE_MS), 1) as unknown as number;
const cancelIdle = (handle: number) =>
  typeof cancelIdleCallback === 'function' ? cancelIdleCallback(handle) : clearTimeout(handle);

/** Calls `visit` on every row in idle slices; answers a function that stops the walk. */
export function walkWhenIdle<T>(rows: readonly T[], visit: (row: T) => unknown): () => void {
  let next = 0;
  let handle = 0;
  const slice = (budgetMs: number) => {
    const until = performance.now() + budgetMs;
    while (next < rows.length) {
      const end = Math.min(rows.length, next + 256);
      for (; next < end; next += 1) visit(rows[next]);
      if (performance.now() >= until) break;
    }
    if (next < rows.length) handle = whenIdle(slice);
  };
  if (rows.length > 0) handle = whenIdle(slice);
  return () => cancelIdle(handle);
}

/** Calls `step` in idle slices until it answers false; answers a function that stops it. */
export function sliced(step: () => boolean): () => void {
  let handle = 0;
  let stopped = false;
  const slice = (budgetMs: number) => {
    const until = performance.now() + budgetMs;
    while (!stopped) {
      if (!step()) return;
      if (performance.now() >= until) break;
    }
    if (!stopped) handle = whenIdle(slice);
  };
  handle = whenIdle(slice);
  return () => {
    stopped = true;
    cancelIdle(handle);
  };
}
