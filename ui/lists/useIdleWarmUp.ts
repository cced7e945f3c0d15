import { useEffect } from 'react';
import { walkWhenIdle } from '../store/reads/idleWork';

/**
 * Works `derive` (a `perRecord` derivation, such as a row's search text) out for every row in the
 * page's idle moments, so that the first keystroke of a search over a few years of records finds
 * the texts ready instead of building them all at once. Rows already worked out cost a lookup; a
 * new list starts the walk again.
 */
export function useIdleWarmUp<T>(rows: readonly T[] | undefined, derive: (row: T) => unknown): void {
  useEffect(() => (rows ? walkWhenIdle(rows, derive) : undefined), [rows, derive]);
}
