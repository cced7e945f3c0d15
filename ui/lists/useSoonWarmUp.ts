import { useEffect } from 'react';

// A slice of work, then a pause that lets keystrokes, clicks and frames in.
const SLICE_MS = 8;
const ROWS_PER_CHECK = 256;

/** Calls `visit` on every row in short timer slices, whether or not the page is idle; answers a stop. */
export function walkSoon<T>(rows: readonly T[], visit: (row: T) => unknown): () => void {
  let next = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const slice = () => {
    const until = performance.now() + SLICE_MS;
    while (next < rows.length) {
      const end = Math.min(rows.length, next + ROWS_PER_CHECK);
      for (; next < end; next += 1) visit(rows[next]);
      if (performance.now() >= until) break;
    }
    timer = next < rows.length ? setTimeout(slice, 0) : undefined;
  };
  if (rows.length > 0) timer = setTimeout(slice, 0);
  return () => clearTimeout(timer);
}

/**
 * Works `derive` (a `perRecord` derivation, such as a row's search text) out for every row of the
 * screen on view in short slices from the moment it shows, not only in idle moments: idle moments
 * are shared with every table's warm-up and may come too late for the first keystroke of a search
 * over a few years of records. Rows already worked out cost a lookup; a new list starts again.
 */
export function useSoonWarmUp<T>(rows: readonly T[] | undefined, derive: (row: T) => unknown): void {
  useEffect(() => (rows ? walkSoon(rows, derive) : undefined), [rows, derive]);
}
