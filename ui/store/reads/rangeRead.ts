// The records of one range of an index. When the table is already held in memory the range is a
// slice of its index view; otherwise it is read from the store by the index, and then kept current
// from the committed changes like the whole tables are, so that showing the lines of one sale does
// not load a million sale lines.
import type Dexie from 'dexie';
import type { StoredRow, TableOp } from './changeFeed';
import { inKeyRange } from './changeFeed';
import { compareByField, compareKeys, fieldOf, isIndexKey, searchPosition } from './indexKeys';
import type { IndexView } from './indexView';
import type { StoreQueryState } from './live';
import { NOT_READY, sameStoredValue, sharedRow, type ScreenReads } from './tableSnapshot';

export interface RangeAsked {
  table: string;
  field: string;
  lower: number | Date | string;
  upper: number | Date | string;
  direction: 'asc' | 'desc';
  limit: number | undefined;
}

export interface RangeStore {
  subscribe(listener: () => void): () => void;
  getState(): StoreQueryState<readonly StoredRow[]>;
}

function sameList(a: readonly StoredRow[], b: readonly StoredRow[]): boolean {
  return a.length === b.length && a.every((row, index) => row === b[index]);
}

/** The range cut out of rows in index order, in the asked direction and length. */
function cut(ascending: readonly StoredRow[], asked: RangeAsked): StoredRow[] {
  const from = searchPosition(ascending, asked.field, asked.lower, -Infinity);
  const to = searchPosition(ascending, asked.field, asked.upper, Infinity);
  if (asked.direction === 'asc') return ascending.slice(from, asked.limit === undefined ? to : Math.min(to, from + asked.limit));
  return ascending.slice(asked.limit === undefined ? from : Math.max(from, to - asked.limit), to).reverse();
}

/** A range served from a table held in memory. */
export class ViewRange implements RangeStore {
  // The view's count of changes when the range was last cut.
  private basis: number | undefined;
  private state: StoreQueryState<readonly StoredRow[]> = NOT_READY;

  constructor(
    private readonly view: IndexView,
    private readonly asked: RangeAsked,
  ) {}

  readonly subscribe = (listener: () => void) => this.view.subscribe(listener);

  readonly getState = (): StoreQueryState<readonly StoredRow[]> => {
    if (!this.view.isReady) return this.view.getState('asc');
    const { rows: ascending, version } = this.view.rowsForNow();
    if (this.basis !== version) {
      this.basis = version;
      const rows = cut(ascending, this.asked);
      if (!this.state.ready || !sameList(this.state.value, rows)) this.state = { ready: true, value: rows, error: undefined };
    }
    return this.state;
  };
}

/** A range read from the store by its index and followed from the committed changes. */
export class DirectRange implements RangeStore {
  // In index order; turned round for the answer when the direction is "desc".
  private ascending: StoredRow[] = [];
  private state: StoreQueryState<readonly StoredRow[]> = NOT_READY;
  private replay: (readonly TableOp[])[] | null = null;
  private generation = 0;
  private readonly listeners = new Set<() => void>();
  private readonly compare: (a: StoredRow, b: StoredRow) => number;

  constructor(
    private readonly database: Dexie,
    private readonly asked: RangeAsked,
    private readonly screens: ScreenReads,
    private readonly attach: (range: DirectRange) => () => void,
  ) {
    this.compare = compareByField(asked.field);
  }

  private detach: (() => void) | undefined;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    if (!this.detach) {
      this.detach = this.attach(this);
      this.query();
    }
    return () => {
      this.listeners.delete(listener);
      if (this.listeners.size === 0) {
        this.detach?.();
        this.detach = undefined;
        this.generation += 1;
        this.replay = null;
        this.state = NOT_READY;
      }
    };
  };

  readonly getState = () => this.state;

  /** The changes of one committed transaction to the range's table. */
  apply(ops: readonly TableOp[]): void {
    if (this.replay) {
      this.replay.push(ops);
      return;
    }
    if (!this.state.ready) return;
    if (this.asked.limit !== undefined) {
      // A cut list cannot tell what comes after its end: read it again when the change concerns it.
      if (this.concerns(ops)) this.query();
      return;
    }
    if (this.follow(ops)) this.publish(this.ascending);
  }

  /** The connection closed: wait for it to reopen. */
  forget(): void {
    this.generation += 1;
    this.replay = null;
    if (this.state !== NOT_READY) {
      this.state = NOT_READY;
      this.notify();
    }
  }

  /** Read the range again (changed elsewhere, or the connection reopened). */
  refresh(): void {
    if (this.detach) this.query();
  }

  private inRange(row: StoredRow): boolean {
    const key = fieldOf(row, this.asked.field);
    return isIndexKey(key) && compareKeys(key, this.asked.lower) >= 0 && compareKeys(key, this.asked.upper) <= 0;
  }

  private concerns(ops: readonly TableOp[]): boolean {
    const held = new Set(this.ascending.map((row) => row.id));
    return ops.some((op) =>
      op.kind === 'put' ? op.rows.some((row) => held.has(row.id) || this.inRange(row))
        : op.kind === 'delete' ? op.ids.some((id) => held.has(id))
          : this.ascending.some((row) => inKeyRange(op.range, row.id)),
    );
  }

  /** Applies `ops` to the held list; answers whether it changed. */
  private follow(ops: readonly TableOp[]): boolean {
    let changed = false;
    for (const op of ops) {
      if (op.kind === 'deleteRange' || op.kind === 'delete') {
        const removed = op.kind === 'delete'
          ? ((ids: Set<number>) => (row: StoredRow) => ids.has(row.id))(new Set(op.ids))
          : (row: StoredRow) => inKeyRange(op.range, row.id);
        const kept = this.ascending.filter((row) => !removed(row));
        if (kept.length !== this.ascending.length) {
          this.ascending = kept;
          changed = true;
        }
        continue;
      }
      const written = new Map(op.rows.map((row) => [row.id, row]));
      const kept = this.ascending.filter((row) => !written.has(row.id));
      const added = op.rows.filter((row) => this.inRange(row)).map(sharedRow).sort(this.compare);
      if (kept.length === this.ascending.length && added.length === 0) continue;
      this.ascending = merge(kept, added, this.compare);
      changed = true;
    }
    return changed;
  }

  private query(): void {
    const generation = ++this.generation;
    const replay: (readonly TableOp[])[] = [];
    this.replay = replay;
    const { field, lower, upper, direction, limit } = this.asked;
    let collection = this.database.table(this.asked.table).where(field).between(lower, upper, true, true);
    // The store reads a whole range in one request only forwards: a cut list from the end is
    // read backwards, any other list forwards and turned round here.
    if (limit !== undefined && direction === 'desc') collection = collection.reverse().limit(limit);
    else if (limit !== undefined) collection = collection.limit(limit);
    const answered = this.screens.started();
    collection.toArray().then(
      (read) => {
        answered();
        if (generation !== this.generation) return;
        this.replay = null;
        const rows = (read as StoredRow[]).map(sharedRow);
        if (limit !== undefined && direction === 'desc') rows.reverse();
        this.ascending = this.keepUnchanged(rows);
        if (limit !== undefined && replay.some((ops) => this.concerns(ops))) {
          this.query();
          return;
        }
        for (const ops of replay) this.follow(ops);
        this.publish(this.ascending);
      },
      (error: unknown) => {
        answered();
        if (generation !== this.generation) return;
        console.error(`Lecture de la table ${this.asked.table} impossible :`, error);
        this.replay = null;
        this.state = { ready: false, value: undefined, error };
        this.notify();
      },
    );
  }

  // A list read again keeps the objects of the records that did not change.
  private keepUnchanged(rows: StoredRow[]): StoredRow[] {
    if (!this.state.ready) return rows;
    const previous = new Map(this.ascending.map((row) => [row.id, row]));
    return rows.map((row) => {
      const old = previous.get(row.id);
      return old && sameStoredValue(old, row) ? old : row;
    });
  }

  private publish(ascending: readonly StoredRow[]): void {
    const value = this.asked.direction === 'desc' ? ascending.slice().reverse() : ascending.slice();
    if (this.state.ready && sameList(this.state.value, value)) return;
    this.state = { ready: true, value, error: undefined };
    this.notify();
  }

  private notify(): void {
    for (const listener of [...this.listeners]) listener();
  }
}

function merge(a: readonly StoredRow[], b: readonly StoredRow[], compare: (x: StoredRow, y: StoredRow) => number): StoredRow[] {
  if (b.length === 0) return a.slice();
  const out: StoredRow[] = [];
  let i = 0;
  let j = 0;
  while (i < a.length && j < b.length) out.push(compare(a[i], b[j]) <= 0 ? a[i++] : b[j++]);
  while (i < a.length) out.push(a[i++]);
  while (j < b.length) out.push(b[j++]);
  return out;
}
