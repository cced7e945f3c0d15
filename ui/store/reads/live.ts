import { useLiveQuery } from 'dexie-react-hooks';

/**
 * The state of a live query. Until the first result arrives it is not ready and has no value, so a
 * query that answers «nothing» (an absent record) is told apart from one that has not answered yet.
 * A query that fails stays not ready and carries the error; screens then show their empty state.
 */
export type StoreQueryState<T> =
  | { readonly ready: false; readonly value: undefined; readonly error: unknown }
  | { readonly ready: true; readonly value: T; readonly error: undefined };

type Outcome<T> = { ok: true; value: T } | { ok: false; error: unknown };

/**
 * Runs `query` at once and again after every committed write to a table that it read, and whenever
 * `deps` change. Each run delivers a fresh result. The query must only read: it runs outside any
 * render. A failure is written to the console once per run and reported in `error`.
 */
export function useStoreQuery<T>(query: () => Promise<T> | T, deps: unknown[]): StoreQueryState<T> {
  const outcome = useLiveQuery<Outcome<T>>(() => {
    const failed = (error: unknown): Outcome<T> => {
      console.error('Lecture de la base impossible :', error);
      return { ok: false, error };
    };
    // The query starts synchronously here so that the store sees which tables it reads.
    let pending: Promise<T> | T;
    try {
      pending = query();
    } catch (error) {
      return failed(error);
    }
    return Promise.resolve(pending).then((value): Outcome<T> => ({ ok: true, value }), failed);
  }, deps);
  if (outcome === undefined) return { ready: false, value: undefined, error: undefined };
  if (!outcome.ok) return { ready: false, value: undefined, error: outcome.error };
  return { ready: true, value: outcome.value, error: undefined };
}
