import { useSyncExternalStore } from 'react';

// The card grid's columns follow the window's width: one, two from 768 pixels, three from 1024.
const WIDE = '(min-width: 1024px)';
const MEDIUM = '(min-width: 768px)';

function columns(): number {
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return 1;
  return window.matchMedia(WIDE).matches ? 3 : window.matchMedia(MEDIUM).matches ? 2 : 1;
}

function subscribe(onChange: () => void): () => void {
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return () => undefined;
  const queries = [window.matchMedia(WIDE), window.matchMedia(MEDIUM)];
  for (const query of queries) query.addEventListener('change', onChange);
  return () => {
    for (const query of queries) query.removeEventListener('change', onChange);
  };
}

/** How many contact cards stand side by side at the window's present width. */
export function useColumnCount(): number {
  return useSyncExternalStore(subscribe, columns);
}
