import { useSyncExternalStore } from 'react';

// The tile grid's columns follow the window's width: two, three from 1024 pixels, four from 1280.
const WIDE = '(min-width: 1280px)';
const MEDIUM = '(min-width: 1024px)';

function columns(): number {
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return 2;
  return window.matchMedia(WIDE).matches ? 4 : window.matchMedia(MEDIUM).matches ? 3 : 2;
}

function subscribe(onChange: () => void): () => void {
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return () => undefined;
  const queries = [window.matchMedia(WIDE), window.matchMedia(MEDIUM)];
  for (const query of queries) query.addEventListener('change', onChange);
  return () => {
    for (const query of queries) query.removeEventListener('change', onChange);
  };
}

/** How many product tiles stand side by side at the window's present width. */
export function useTileColumns(): number {
  return useSyncExternalStore(subscribe, columns);
}
