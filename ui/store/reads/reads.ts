// The one way screens read the shop's tables. Every screen goes through these hooks, never
// through the store's query API directly, so that how the records reach the screens (and what
// they cost to keep current) is decided here for all of them.
//
// Each table a screen reads whole is loaded once per page and database object, then kept
// current from the changes that commit (see tableSnapshot.ts); index orders and ranges are
// derived from it and moved record by record. A write that is rolled back is never seen, and a
// record that a write did not touch keeps its object in every list.
import { useMemo, useSyncExternalStore } from 'react';
import { db as defaultDb, type ShopDatabase, type StoreTable, type TableName } from '../db';
import type { StoreQueryState } from './live';
import type { RangeStore } from './rangeRead';
import { walkWhenIdle } from './idleWork';
import { sharedReadsOf } from './sharedReads';

/** The record type of a table. */
export type RecordOf<N extends TableName> = ShopDatabase[N] extends StoreTable<infer T> ? T : never;
/** A record as the store gives it back: it always carries its `id`. */
export type StoredRecord<N extends TableName> = RecordOf<N> & { id: number };
/** A top-level field of a table's records (the indexed ones are listed in `db.ts`). */
export type FieldOf<N extends TableName> = Extract<keyof RecordOf<N>, string>;

export type ReadDirection = 'asc' | 'desc';

type RowsState<N extends TableName> = StoreQueryState<readonly StoredRecord<N>[]>;

/**
 * Every record of `table` in ascending `id`, kept current after every committed write.
 * The list and its records are shared between screens: never change them.
 */
export function useTableRows<N extends TableName>(
  table: N,
  database: ShopDatabase = defaultDb,
): StoreQueryState<readonly StoredRecord<N>[]> {
  const snapshot = sharedReadsOf(database).table(table);
  return useSyncExternalStore(snapshot.subscribe, snapshot.getState) as RowsState<N>;
}

/**
 * Every record that the index on `field` holds (a number, a valid date or a text), in index
 * order: numbers, then dates, then texts by UTF-16 code unit; equal keys by ascending `id`.
 * "desc" is the exact reverse, equal keys by descending `id`.
 */
export function useIndexOrder<N extends TableName>(
  table: N,
  field: FieldOf<N>,
  direction: ReadDirection = 'asc',
  database: ShopDatabase = defaultDb,
): StoreQueryState<readonly StoredRecord<N>[]> {
  const view = sharedReadsOf(database).view(table, field);
  const getState = useMemo(() => () => view.getState(direction), [view, direction]);
  return useSyncExternalStore(view.subscribe, getState) as RowsState<N>;
}

/**
 * The records that the index on `field` leaves out (the field missing, not a number, a valid date
 * or a text), in ascending `id`: with `useIndexOrder`, every record of the table.
 */
export function useUnindexedRows<N extends TableName>(
  table: N,
  field: FieldOf<N>,
  database: ShopDatabase = defaultDb,
): StoreQueryState<readonly StoredRecord<N>[]> {
  const view = sharedReadsOf(database).view(table, field);
  const getState = useMemo(() => () => view.getUnindexedState(), [view]);
  return useSyncExternalStore(view.subscribe, getState) as RowsState<N>;
}

export interface IndexRange {
  /** Included. */
  lower: number | Date | string;
  /** Included. */
  upper: number | Date | string;
}

export interface RangeOptions {
  direction?: ReadDirection;
  /** Only the first `limit` records in the chosen direction. */
  limit?: number;
}

/**
 * The records whose indexed `field` lies between `range.lower` and `range.upper`, both
 * included, in index order (or its reverse), optionally cut after `limit` records. `null` reads
 * nothing and answers an empty list (an emptied date field, a start after the end).
 */
export function useIndexRange<N extends TableName>(
  table: N,
  field: FieldOf<N>,
  range: IndexRange | null,
  options: RangeOptions = {},
  database: ShopDatabase = defaultDb,
): StoreQueryState<readonly StoredRecord<N>[]> {
  const { direction = 'asc', limit } = options;
  const lower = range ? keyOf(range.lower) : null;
  const upper = range ? keyOf(range.upper) : null;
  const store = useMemo((): RangeStore => {
    if (range === null || lower === null || upper === null || isEmptyRange(range)) return NOTHING;
    return sharedReadsOf(database).range({ table, field, lower: range.lower, upper: range.upper, direction, limit });
    // The bounds are keyed by value, so a new object for the same range reads nothing again.
  }, [database, table, field, lower, upper, direction, limit]);
  return useSyncExternalStore(store.subscribe, store.getState) as RowsState<N>;
}

const NOTHING_STATE = Object.freeze({ ready: true as const, value: Object.freeze([]) as readonly never[], error: undefined });
const NOTHING: RangeStore = { subscribe: () => () => undefined, getState: () => NOTHING_STATE };

/** The first record in ascending `id` that passes `where` (every record when absent), or none. */
export function useFirstRow<N extends TableName>(
  table: N,
  where?: (row: StoredRecord<N>) => boolean,
  database: ShopDatabase = defaultDb,
): StoreQueryState<StoredRecord<N> | undefined> {
  const rows = useTableRows(table, database);
  return useMemo(() => {
    if (!rows.ready) return rows as StoreQueryState<never>;
    const value = where ? rows.value.find((row) => where(row)) : rows.value[0];
    return { ready: true, value, error: undefined };
  }, [rows, where]);
}

/**
 * The tables that screens read whole: all but the sale lines, which are read a sale at a time.
 * Smallest first, then in the order of the screens that need them.
 */
export const PRELOADED_TABLES: readonly TableName[] = [
  'config', 'shifts', 'personnel', 'manualInventories', 'contacts', 'products', 'credits',
  'stockMovements', 'financialTransactions', 'sales',
];

/**
 * Loads the tables that screens read whole into memory in the background, one after the other,
 * so that the first visit of each tab finds its records there. It starts `delayMs` after the call
 * and gives way to every read a screen waits for (the start screen's figures first): each of its
 * requests waits until those are answered. Loading keeps to short tasks; a screen that reads a
 * table meanwhile shares the same load, which then no longer gives way.
 */
export function preloadTables(database: ShopDatabase = defaultDb, tables: readonly TableName[] = PRELOADED_TABLES, delayMs = 300): void {
  setTimeout(() => {
    void (async () => {
      const reads = sharedReadsOf(database);
      const heldRows = ((name: TableName) => (reads.table(name).isReady ? reads.table(name).current : undefined)) as HeldRows;
      for (const table of tables) {
        const snapshot = reads.table(table);
        await snapshot.preload();
        reads.prepareRangeViews(table);
        const rows = snapshot.current;
        for (const derive of warmUps.get(table) ?? []) walkWhenIdle(rows, derive);
        for (const { field, direction, prepare } of orderWarmUps.get(table) ?? []) {
          const view = reads.view(table, field);
          void view.prepare().then(() => {
            const order = view.getState(direction);
            const unindexed = view.getUnindexedState();
            if (prepare && order.ready && unindexed.ready) prepare({ rows: order.value, unindexed: unindexed.value }, heldRows);
          });
        }
      }
    })();
  }, delayMs);
}

/** An index order of a table as a screen reads it: `useIndexOrder`'s list and `useUnindexedRows`'. */
export interface IndexOrder<N extends TableName> {
  rows: readonly StoredRecord<N>[];
  unindexed: readonly StoredRecord<N>[];
}

/** The records of a table as every screen shares them, when they are in memory already. */
export type HeldRows = <N extends TableName>(table: N) => readonly StoredRecord<N>[] | undefined;

type OrderWarmUp = (order: IndexOrder<never>, held: HeldRows) => void;
const orderWarmUps = new Map<TableName, Array<{ field: string; direction: ReadDirection; prepare: OrderWarmUp | undefined }>>();

/**
 * Once `preloadTables` has loaded `table`, puts it in the order of its index on `field` in idle
 * moments, then hands that order to `prepare` (when given), which works out in idle moments what a screen
 * derives from it (its list, its joined search texts), with the other tables already in memory,
 * so that the screen's first visit and first search find it ready.
 */
export function warmUpOrderWhenPreloaded<N extends TableName>(
  table: N,
  field: FieldOf<N>,
  direction: ReadDirection,
  prepare?: (order: IndexOrder<N>, held: HeldRows) => void,
): void {
  const list = orderWarmUps.get(table) ?? [];
  list.push({ field, direction, prepare: prepare as OrderWarmUp | undefined });
  orderWarmUps.set(table, list);
}

const warmUps = new Map<TableName, Array<(row: object) => unknown>>();

/**
 * Has `derive` (a `perRecord` derivation of one record, such as its search text) worked out for
 * every record of `table` in idle moments once `preloadTables` has loaded it, so that a screen's
 * first search finds it ready.
 */
export function warmUpWhenPreloaded<N extends TableName>(table: N, derive: (row: StoredRecord<N>) => unknown): void {
  const list = warmUps.get(table) ?? [];
  const visit = derive as (row: object) => unknown;
  if (!list.includes(visit)) list.push(visit);
  warmUps.set(table, list);
}

/**
 * Memoises a per-record derivation (search texts, formatted dates) on the record itself: the
 * shared lists keep a record's object as long as it does not change, so a list worked out again
 * after a write pays only for the records the write touched.
 */
export function perRecord<T extends object, V>(derive: (row: T) => V): (row: T) => V {
  const cache = new WeakMap<T, V>();
  return (row) => {
    if (cache.has(row)) return cache.get(row) as V;
    const value = derive(row);
    cache.set(row, value);
    return value;
  };
}

// A range bound as a dependency that changes only when the bound does; an invalid date
// cannot bound a range.
function keyOf(bound: number | Date | string): string | null {
  if (bound instanceof Date) {
    const time = bound.getTime();
    return Number.isNaN(time) ? null : `date:${time}`;
  }
  return `${typeof bound}:${bound}`;
}

// Bounds of one kind compare directly; across kinds the index order is numbers, dates, texts.
function isEmptyRange({ lower, upper }: IndexRange): boolean {
  const rank = (bound: number | Date | string) => (typeof bound === 'number' ? 0 : bound instanceof Date ? 1 : 2);
  if (rank(lower) !== rank(upper)) return rank(lower) > rank(upper);
  const value = (bound: number | Date | string) => (bound instanceof Date ? bound.getTime() : bound);
  return value(lower) > value(upper);
}
