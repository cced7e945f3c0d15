import { useSyncExternalStore } from 'react';

/**
 * A hook answering how many columns a grid has at the window's present width: `steps` pairs a
 * least width in pixels with its column count, widest first; below the last, `narrow` columns.
 * Windowed grids need the count in script, where the class names that set it are out of reach.
 */
export function columnsByWidth(narrow: number, steps: readonly (readonly [minWidth: number, columns: number])[]): () => number {
  const canAsk = () => typeof window !== 'undefined' && typeof window.matchMedia === 'function';
  const queries = steps.map(([minWidth]) => `(min-width: ${minWidth}px)`);
  const columns = (): number => {
    if (!canAsk()) return narrow;
    const index = queries.findIndex((query) => window.matchMedia(query).matches);
    return index < 0 ? narrow : steps[index][1];
  };
  const subscribe = (onChange: () => void): (() => void) => {
    if (!canAsk()) return () => undefined;
    const lists = queries.map((query) => window.matchMedia(query));
    for (const list of lists) list.addEventListener('change', onChange);
    return () => {
      for (const list of lists) list.removeEventListener('change', onChange);
    };
  };
  return () => useSyncExternalStore(subscribe, columns);
}
