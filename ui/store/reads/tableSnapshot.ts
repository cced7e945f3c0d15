// One table held in memory for the life of the page: loaded once, in chunks small enough that
// the screen keeps answering, then kept current from the changes that commit. Rows that a
// change does not touch keep their object, so derivations memoised per record stay valid.
import type Dexie from 'dexie';
import { inKeyRange, type StoredRow, type TableOp } from './changeFeed';
import { searchId } from './indexKeys';
import { editableCopy, insertAt, removeAt } from './listEdits';
import type { StoreQueryState } from './live';

/** One record's change in a commit: absent `before` is an insertion, absent `after` a removal. */
export interface RowChange {
  readonly id: number;
  readonly before: StoredRow | undefined;
  readonly after: StoredRow | undefined;
}

/**
 * `changes` is null when the list was replaced whole (first load, clear, reload). `rows` is the
 * list as it stands, which the next change may make in place: a follower reads it then, it keeps
 * `current` instead.
 */
export type TableFollower = (changes: readonly RowChange[] | null, rows: readonly StoredRow[]) => void;

export const EMPTY_ROWS: readonly StoredRow[] = Object.freeze([]);
export const NOT_READY: StoreQueryState<never> = Object.freeze({ ready: false, value: undefined, error: undefined });

/** Records read per request while a table loads: each answer is handled in one short task. */
export const LOAD_CHUNK_ROWS = 2_000;
/**
 * Records of the first request: the catalogue and the contacts come in one answer instead of
 * three requests in turn, each waiting behind the other loads of the start.
 */
export const FIRST_READ_ROWS = 5_000;
// Requests kept in flight while a table loads: the store reads the next chunks while the page
// takes in the last one.
const LOAD_REQUESTS_IN_FLIGHT = 4;
const KEYS_PER_REQUEST = 100_000;
// Commits noted for a table that no screen shows before they are applied anyway.
const QUEUED_COMMITS = 256;

// Shared rows must never be changed by a reader; during development and tests they are frozen so
// that a screen that changes one fails at once instead of showing wrong figures elsewhere.
const FREEZE_ROWS = import.meta.env.DEV;

function deepFreeze<T>(value: T): T {
  if (value !== null && typeof value === 'object' && !Object.isFrozen(value) && !(value instanceof Date)) {
    Object.freeze(value);
    for (const inner of Object.values(value)) deepFreeze(inner);
  }
  return value;
}

export function sharedRow(row: StoredRow): StoredRow {
  return FREEZE_ROWS ? deepFreeze(row) : row;
}

const nextTurn = () => Promise.resolve();

function answer<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function readOnly(database: IDBDatabase, name: string): IDBObjectStore {
  return database.transaction(name, 'readonly').objectStore(name);
}

/**
 * Every record of a table in ascending id, in chunks of `LOAD_CHUNK_ROWS`, each in a transaction of
 * its own so that writes are not held up while a large table loads. A table of up to
 * `FIRST_READ_ROWS` records takes one request; for a longer one the remaining ids are read (they are small), then the
 * records between them with several requests in flight.
 */
export async function readWholeTable(database: Dexie, name: string, turn: () => Promise<void> = nextTurn): Promise<StoredRow[]> {
  // Opened through the library as every read opens it (which fails once it was closed for good).
  if (!database.isOpen()) await database.table(name).limit(1).primaryKeys();
  await turn();
  const store = database.backendDB();
  const first = (await answer(readOnly(store, name).getAll(undefined, FIRST_READ_ROWS))) as StoredRow[];
  for (const row of first) sharedRow(row);
  if (first.length < FIRST_READ_ROWS) return first;
  const ids: number[] = [first[first.length - 1].id];
  for (;;) {
    const after = IDBKeyRange.lowerBound(ids[ids.length - 1], true);
    await turn();
    const keys = (await answer(readOnly(store, name).getAllKeys(after, KEYS_PER_REQUEST))) as number[];
    for (const key of keys) ids.push(key);
    if (keys.length < KEYS_PER_REQUEST) break;
  }
  // ids[0] is the last record read already; chunk k holds ids[k * n + 1] to ids[(k + 1) * n].
  const parts: StoredRow[][] = [first];
  const chunks = Math.ceil((ids.length - 1) / LOAD_CHUNK_ROWS);
  let next = 0;
  const fetchChunks = async () => {
    while (next < chunks) {
      const part = next++;
      const low = ids[part * LOAD_CHUNK_ROWS + 1];
      const high = ids[Math.min(ids.length - 1, (part + 1) * LOAD_CHUNK_ROWS)];
      await turn();
      const rows = (await answer(readOnly(store, name).getAll(IDBKeyRange.bound(low, high)))) as StoredRow[];
      for (const row of rows) sharedRow(row);
      parts[part + 1] = rows;
    }
  };
  await Promise.all(Array.from({ length: LOAD_REQUESTS_IN_FLIGHT }, fetchChunks));
  // Pushed one by one: a packed list, which the copies made at each write take in one block.
  const rows: StoredRow[] = [];
  for (const part of parts) for (const row of part) rows.push(row);
  return rows;
}

/** The final state of each record that `ops` touch: the stored record, or null when removed. */
function finalStates(rows: readonly StoredRow[], ops: readonly TableOp[]): { cleared: boolean; states: Map<number, StoredRow | null> } {
  let cleared = false;
  const states = new Map<number, StoredRow | null>();
  for (const op of ops) {
    if (op.kind === 'put') {
      for (const row of op.rows) states.set(row.id, sharedRow(row));
    } else if (op.kind === 'delete') {
      for (const id of op.ids) states.set(id, null);
    } else if (op.range.type === 3) {
      cleared = true;
      states.clear();
    } else {
      if (!cleared) for (const row of rows) if (inKeyRange(op.range, row.id)) states.set(row.id, null);
      for (const id of states.keys()) if (inKeyRange(op.range, id)) states.set(id, null);
    }
  }
  return { cleared, states };
}

const SPLICE_LIMIT = 32;

/**
 * `rows` (ascending id) after the write requests `ops`, with the records that changed. The same
 * list comes back when nothing changed; changes are null when the table was cleared. With
 * `inPlace`, `rows` is a list no one else holds and the changes are made in it, which comes back.
 */
export function applyOps(
  rows: readonly StoredRow[],
  ops: readonly TableOp[],
  inPlace = false,
): { rows: readonly StoredRow[]; changes: readonly RowChange[] | null } {
  const { cleared, states } = finalStates(rows, ops);
  if (cleared) {
    const kept = [...states.values()].filter((row): row is StoredRow => row !== null).sort((a, b) => a.id - b.id);
    return { rows: kept, changes: null };
  }
  const changes: RowChange[] = [];
  for (const id of [...states.keys()].sort((a, b) => a - b)) {
    const at = searchId(rows, id);
    const before = rows[at]?.id === id ? rows[at] : undefined;
    const after = states.get(id) ?? undefined;
    if (before !== undefined || after !== undefined) changes.push({ id, before, after });
  }
  if (changes.length === 0) return { rows, changes };
  return { rows: withChanges(rows, changes, inPlace), changes };
}

/** The list (ascending id) with `changes` (ascending id) applied: `rows` itself when `inPlace`. */
function withChanges(rows: readonly StoredRow[], changes: readonly RowChange[], inPlace: boolean): StoredRow[] {
  if (changes.length <= SPLICE_LIMIT) {
    const next = inPlace ? (rows as StoredRow[]) : editableCopy(rows);
    for (const { id, after } of changes) {
      const at = searchId(next, id);
      const present = next[at]?.id === id;
      if (after && present) next[at] = after;
      else if (after) insertAt(next, at, after);
      else if (present) removeAt(next, at, next[at]);
    }
    return next;
  }
  const next: StoredRow[] = [];
  let position = 0;
  for (const { id, after } of changes) {
    while (position < rows.length && rows[position].id < id) next.push(rows[position++]);
    if (position < rows.length && rows[position].id === id) position += 1;
    if (after) next.push(after);
  }
  while (position < rows.length) next.push(rows[position++]);
  return next;
}

/** Structural equality of stored values: what a second read of an unchanged record gives. */
export function sameStoredValue(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (a instanceof Date || b instanceof Date) {
    return a instanceof Date && b instanceof Date && Object.is(a.getTime(), b.getTime());
  }
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every(
    (key) => Object.prototype.hasOwnProperty.call(b, key) &&
      sameStoredValue((a as Record<string, unknown>)[key], (b as Record<string, unknown>)[key]),
  );
}

/** The changes from `current` to a fresh read, keeping the objects of records that did not change. */
function reconcile(current: readonly StoredRow[], fresh: readonly StoredRow[]): { rows: StoredRow[]; changes: RowChange[] } {
  const rows: StoredRow[] = [];
  const changes: RowChange[] = [];
  let i = 0;
  let j = 0;
  while (i < current.length || j < fresh.length) {
    const before = current[i];
    const after = fresh[j];
    if (after === undefined || (before !== undefined && before.id < after.id)) {
      changes.push({ id: before.id, before, after: undefined });
      i += 1;
    } else if (before === undefined || after.id < before.id) {
      changes.push({ id: after.id, before: undefined, after });
      rows.push(after);
      j += 1;
    } else {
      if (sameStoredValue(before, after)) rows.push(before);
      else {
        changes.push({ id: after.id, before, after });
        rows.push(after);
      }
      i += 1;
      j += 1;
    }
  }
  return { rows, changes };
}

type Status = 'idle' | 'loading' | 'ready' | 'failed';

/** The reads that screens wait for, counted so that background loads give way to them. */
export interface ScreenReads {
  /** A screen's read went to the store; answers the function to call once it is answered. */
  started(): () => void;
  /** Resolves once no screen's read is in flight. */
  answered(): Promise<void>;
}

const NO_SCREEN_READS: ScreenReads = { started: () => () => undefined, answered: () => Promise.resolve() };

export class TableSnapshot {
  private status: Status = 'idle';
  private rows: readonly StoredRow[] = EMPTY_ROWS;
  // Whether `rows` may be held outside (a screen, a walk in idle slices): then the next change
  // goes to a copy. A list no one was handed is changed where it is, and no list of a few hundred
  // thousand records is copied for a write that no screen reads the table's own list for (the
  // index views of the table follow its changes, not its list).
  private handedOut = true;
  private state: StoreQueryState<readonly StoredRow[]> = NOT_READY;
  // Changes committed while a read of the whole table runs; they are applied on top of it.
  private replay: (readonly TableOp[])[] | null = null;
  private generation = 0;
  private readonly listeners = new Set<() => void>();
  private readonly followers = new Set<TableFollower>();
  // The commits not applied yet: while no screen shows the table, a write is only noted here and
  // the list is copied once, when it is next read, for all the writes since.
  private queued: (readonly TableOp[])[] = [];

  // Called when the load has finished (loaded, failed or dropped); see `preload`.
  private readonly loadWaiters = new Set<() => void>();

  /**
   * `screens` tracks the reads that a screen waits for; a load that no screen waits for (a
   * preload) lets those go first, request by request.
   */
  constructor(
    private readonly database: Dexie,
    readonly name: string,
    private readonly screens: ScreenReads = NO_SCREEN_READS,
  ) {}

  get isReady(): boolean {
    return this.status === 'ready';
  }

  /** The records, for a reader that may keep them: the table changes a copy from then on. */
  get current(): readonly StoredRow[] {
    this.catchUp();
    this.handedOut = true;
    return this.rows;
  }

  /**
   * The records as they stand, for a reader in the store that is done with them before the next
   * change (the index views, sorting or checking them at once): nothing is copied for it.
   */
  get rowsForNow(): readonly StoredRow[] {
    this.catchUp();
    return this.rows;
  }

  readonly getState = (): StoreQueryState<readonly StoredRow[]> => {
    this.catchUp();
    this.handedOut = true;
    return this.state;
  };

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    this.ensureLoaded();
    return () => this.listeners.delete(listener);
  };

  /** Views derived from the rows: called with each change, before the screens hear of it. */
  follow(follower: TableFollower): void {
    this.followers.add(follower);
  }

  ensureLoaded(): void {
    if (this.status === 'idle' || this.status === 'failed') this.load();
  }

  /** Loads the table if it is not held yet; resolves once it is (or its read failed). */
  preload(): Promise<void> {
    this.ensureLoaded();
    if (this.status !== 'loading') return Promise.resolve();
    return new Promise((resolve) => {
      const done = () => {
        if (this.status === 'loading') return;
        this.loadWaiters.delete(done);
        resolve();
      };
      this.loadWaiters.add(done);
    });
  }

  /** The changes of one committed transaction. */
  apply(ops: readonly TableOp[]): void {
    if (this.replay) this.replay.push(ops);
    if (this.status !== 'ready') return;
    this.queued.push(ops);
    if (this.listeners.size > 0 || this.queued.length > QUEUED_COMMITS) this.catchUp();
  }

  /** Applies the commits noted since the list was last read, in one pass. */
  private catchUp(): void {
    if (this.queued.length === 0) return;
    const ops = this.queued.length === 1 ? this.queued[0] : this.queued.flat();
    this.queued = [];
    const { rows, changes } = applyOps(this.rows, ops, !this.handedOut);
    if (changes === null || changes.length > 0) this.publish(rows, changes);
  }

  /** The table was changed where this page cannot see how: read it again, keep what did not change. */
  reload(): void {
    if (this.status === 'loading' || this.status === 'ready') this.load();
  }

  /** The connection closed: nothing read so far can be trusted any more. */
  forget(): void {
    this.generation += 1;
    this.replay = null;
    this.queued = [];
    this.status = 'idle';
    this.publish(EMPTY_ROWS, null, NOT_READY);
  }

  /**
   * The table was rewritten in bulk: what is held is dropped at once (screens show their loading
   * state, never the records replaced) and read again when a screen shows the table.
   */
  restart(): void {
    if (this.status === 'idle') return;
    this.forget();
    this.resume();
  }

  /** Loads again after the connection reopened, when a screen still shows the table. */
  resume(): void {
    if (this.listeners.size > 0) this.ensureLoaded();
  }

  private load(): void {
    const generation = ++this.generation;
    const reloading = this.status === 'ready';
    if (!reloading) this.status = 'loading';
    const replay: (readonly TableOp[])[] = [];
    this.replay = replay;
    // A screen waiting for the table makes the load one of the reads that go first.
    let answered = this.listeners.size > 0 ? this.screens.started() : undefined;
    const turn = () => {
      if (this.listeners.size === 0) return this.screens.answered();
      answered ??= this.screens.started();
      return Promise.resolve();
    };
    const finish = () => answered?.();
    readWholeTable(this.database, this.name, turn).then(
      (fresh) => {
        finish();
        if (generation !== this.generation) return;
        // What is held takes in every commit before it is compared with the fresh read.
        this.catchUp();
        this.replay = null;
        // The fresh read is this table's own list until it is handed out.
        let rows: readonly StoredRow[] = fresh;
        for (const ops of replay) rows = applyOps(rows, ops, true).rows;
        this.status = 'ready';
        if (reloading) {
          const reconciled = reconcile(this.rows, rows);
          if (reconciled.changes.length > 0) this.publish(reconciled.rows, reconciled.changes);
        } else {
          this.publish(rows, null);
        }
      },
      (error: unknown) => {
        finish();
        if (generation !== this.generation) return;
        console.error(`Lecture de la table ${this.name} impossible :`, error);
        this.replay = null;
        this.status = 'failed';
        this.publish(EMPTY_ROWS, null, { ready: false, value: undefined, error });
      },
    );
  }

  private publish(rows: readonly StoredRow[], changes: readonly RowChange[] | null, state?: StoreQueryState<readonly StoredRow[]>): void {
    // A new list is this table's own (the frozen empty list excepted); the same list changed in
    // place was handed to no one.
    if (rows !== this.rows) this.handedOut = rows === EMPTY_ROWS;
    this.rows = rows;
    this.state = state ?? { ready: true, value: rows, error: undefined };
    for (const follower of this.followers) follower(changes, rows);
    for (const listener of [...this.listeners]) listener();
    for (const waiter of [...this.loadWaiters]) waiter();
  }
}
