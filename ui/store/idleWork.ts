// Work done in the page's idle moments, a few milliseconds at a time, so that a keystroke or a
// scroll arriving meanwhile waits at most about one slice.
const SLICE_MS = 8;

type Schedule = (callback: () => void) => number;
const whenIdle: Schedule =
  typeof requestIdleCallback === 'function'
    ? (callback) => requestIdleCallback(callback, { timeout: 1_000 })
    : (callback) => setTimeout(callback, 1) as unknown as number;
const cancelIdle = (handle: number) =>
  typeof cancelIdleCallback === 'function' ? cancelIdleCallback(handle) : clearTimeout(handle);

/** Calls `visit` on every row in idle slices; answers a function that stops the walk. */
export function walkWhenIdle<T>(rows: readonly T[], visit: (row: T) => unknown): () => void {
  let next = 0;
  let handle = 0;
  const slice = () => {
    const until = performance.now() + SLICE_MS;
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
