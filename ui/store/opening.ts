// Whether the shop's database could be opened. A page whose store cannot be opened (another
// process of the web engine holds it, a damaged or unreadable profile) must not show the screens:
// they would read nothing and show an empty shop with every figure at zero in place of the real
// one, and so would they while it is still opening. The frame shows a message or a neutral frame
// instead (ui/frame/StoreUnavailable.tsx, ui/frame/StoreStillOpening.tsx).
import { useEffect, useSyncExternalStore } from 'react';
import { db as defaultDb, type ShopDatabase } from './db';

/** Where the opening of the shop's database stands. */
export type StoreOpening = 'opening' | 'open' | 'failed';

interface OpeningWatch {
  started: boolean;
  /** The database library's own open: final once settled. */
  library: 'pending' | 'open' | 'failed';
  /** A plain connection refused by the engine: the open is failing. */
  refused: boolean;
  listeners: Set<() => void>;
  subscribe: (listener: () => void) => () => void;
}

const watches = new WeakMap<ShopDatabase, OpeningWatch>();

function watchOf(database: ShopDatabase): OpeningWatch {
  let watch = watches.get(database);
  if (!watch) {
    const listeners = new Set<() => void>();
    const subscribe = (listener: () => void) => {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    };
    watch = { started: false, library: 'pending', refused: false, listeners, subscribe };
    watches.set(database, watch);
  }
  return watch;
}

function stateOf(watch: OpeningWatch): StoreOpening {
  if (watch.library === 'open') return 'open';
  return watch.library === 'failed' || watch.refused ? 'failed' : 'opening';
}

function changed(watch: OpeningWatch, change: () => void): void {
  const before = stateOf(watch);
  change();
  if (stateOf(watch) !== before) for (const listener of [...watch.listeners]) listener();
}

/**
 * Asks the engine for a plain connection to the database, alongside the library's own open, and
 * calls `refused` if the engine refuses it. The library tries again several times before it gives
 * up, each try waiting out the engine's own retries (some five seconds for a store held by another
 * process); the first refusal tells it sooner. It reads nothing, creates nothing (a database not
 * there yet is left to the library) and gives way to any change of version.
 */
function askForConnection(name: string, refused: (error: unknown) => void): void {
  let request: IDBOpenDBRequest;
  try {
    request = indexedDB.open(name);
  } catch (error) {
    refused(error);
    return;
  }
  let abandoned = false;
  request.onupgradeneeded = () => {
    abandoned = true;
    request.transaction?.abort();
  };
  request.onsuccess = () => request.result.close();
  request.onerror = (event) => {
    event.preventDefault();
    if (!abandoned) refused(request.error);
  };
}

/**
 * Follows the opening of `database` from the interface's start: opens it (as its first read would)
 * and reports a failure, whatever its cause, as soon as it is known. Once the library has opened the
 * database, the state is "open"; once it has given up, "failed" for the rest of the page's life,
 * and every read and write keeps failing.
 */
export function watchStoreOpening(database: ShopDatabase = defaultDb): void {
  const watch = watchOf(database);
  if (watch.started) return;
  watch.started = true;
  database.open().then(
    () => changed(watch, () => (watch.library = 'open')),
    (error: unknown) => {
      console.error('Ouverture de la base impossible :', error);
      changed(watch, () => (watch.library = 'failed'));
    },
  );
  if (typeof indexedDB === 'undefined') return;
  askForConnection(database.name, (error) => {
    console.error('Connexion à la base refusée :', error);
    changed(watch, () => (watch.refused = true));
  });
}

/** The current state of the database's opening, for a render. */
export function storeOpeningOf(database: ShopDatabase = defaultDb): StoreOpening {
  return stateOf(watchOf(database));
}

/**
 * The database's opening, following `watchStoreOpening`. A watch nobody started would leave the
 * frame "opening" for good: the first render that asks starts it.
 */
export function useStoreOpening(database: ShopDatabase = defaultDb): StoreOpening {
  const watch = watchOf(database);
  useEffect(() => watchStoreOpening(database), [database]);
  return useSyncExternalStore(watch.subscribe, () => stateOf(watch));
}
