// A table's records in the order of one of its indexes, kept beside the table in memory and moved
// record by record as changes commit, instead of being sorted again after each write.
import type { StoredRow } from './changeFeed';
import { compareByField, fieldOf, isIndexKey, searchId, searchPosition } from './indexKeys';
import type { StoreQueryState } from './live';
import { EMPTY_ROWS, type RowChange, type TableSnapshot } from './tableSnapshot';
import { sliced } from './idleWork';
import { editableCopy, insertAt, removeAt } from './listEdits';

// Beyond this share of the list, sorting the whole list again is cheaper than moving records.
const REBUILD_SHARE = 1 / 8;
// Changes held for a view that no screen shows, before they are applied anyway.
const HELD_CHANGES = 4_096;


// Which of a view's lists may be held outside the store, so that the next change goes to a copy
// of it; the others are changed where they are. A screen that shows the newest records first is
// handed the descending list only: the ascending one and the table's own list then take a write
// without being copied.
interface HandedOut {
  ascending: boolean;
  descending: boolean;
  left: boolean;
}

export class IndexView {
  private ascending: readonly StoredRow[] = EMPTY_ROWS;
  // The exact reverse of `ascending`, once a screen has read it: kept by the same moves.
  private descending: readonly StoredRow[] | undefined;
  private left: readonly StoredRow[] = EMPTY_ROWS;
  private readonly handedOut: HandedOut = { ascending: true, descending: true, left: true };
  // Counts the changes to the lists, which may keep their objects when changed in place.
  private changes = 0;
  // Answers made once per list, so a screen that renders again gets the same object.
  private ascendingState: StoreQueryState<readonly StoredRow[]> | undefined;
  private descendingState: StoreQueryState<readonly StoredRow[]> | undefined;
  private leftState: StoreQueryState<readonly StoredRow[]> | undefined;
  private readonly compare: (a: StoredRow, b: StoredRow) => number;
  private readonly listeners = new Set<() => void>();
  // While no screen shows the view, the changes of each commit are only kept here and applied
  // together when the view is next read, so a write costs nothing for views nobody looks at.
  // `null` inside: the table was replaced whole.
  private held: (readonly RowChange[] | null)[] = [];
  private stopBuild: (() => void) | undefined;
  private readonly builtWaiters = new Set<() => void>();

  constructor(
    private readonly table: TableSnapshot,
    private readonly field: string,
  ) {
    this.compare = compareByField(field);
    table.follow((changes) => this.follow(changes));
    // Put in order when first read (or by `prepare`).
    if (table.isReady) this.held = [null];
  }

  get isReady(): boolean {
    return this.table.isReady;
  }

  /** Whether the records are in index order in memory already, so that a read costs no sort. */
  get isBuilt(): boolean {
    return this.table.isReady && !this.held.includes(null);
  }

  /**
   * Puts the records in index order in idle slices, a few milliseconds at a time, instead of
   * in one sort when first read. A read before the end sorts at once and the slices stop.
   * Resolves once the records are in order.
   */
  prepare(): Promise<void> {
    if (this.isBuilt || this.stopBuild) return this.built();
    const rows = this.table.current;
    if (this.isBuilt) return this.built();
    this.held = [];
    let stopped = false;
    const stopWalk = sortInSlices(rows, this.field, this.compare, (indexed, left) => {
      if (stopped) return;
      this.stopBuild = undefined;
      // The mark put in front below; the changes committed meanwhile stay held for the next read.
      this.held.shift();
      this.publish(indexed, left);
    });
    this.stopBuild = () => {
      stopped = true;
      stopWalk();
      this.stopBuild = undefined;
    };
    // Until the end, a read sorts at once from the table as it stands then.
    this.held.unshift(null);
    return this.built();
  }

  private built(): Promise<void> {
    if (this.isBuilt) return Promise.resolve();
    return new Promise((resolve) => this.builtWaiters.add(resolve));
  }

  /** The records the index holds, in index order, for a reader that may keep them. */
  get rows(): readonly StoredRow[] {
    this.catchUp();
    this.handedOut.ascending = true;
    return this.ascending;
  }

  /**
   * The records the index holds, in index order, for a reader that is done with them before the
   * next change (a range cut out of them at once), and the count of changes so far: the same
   * count, the same records.
   */
  rowsForNow(): { rows: readonly StoredRow[]; version: number } {
    this.catchUp();
    return { rows: this.ascending, version: this.changes };
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    const stopTable = this.table.subscribe(() => undefined);
    return () => {
      this.listeners.delete(listener);
      stopTable();
    };
  };

  getState(direction: 'asc' | 'desc'): StoreQueryState<readonly StoredRow[]> {
    if (!this.table.isReady) return this.table.getState();
    this.catchUp();
    if (direction === 'asc') {
      this.handedOut.ascending = true;
      this.ascendingState ??= { ready: true, value: this.ascending, error: undefined };
      return this.ascendingState;
    }
    this.descending ??= this.ascending.slice().reverse();
    this.handedOut.descending = true;
    this.descendingState ??= { ready: true, value: this.descending, error: undefined };
    return this.descendingState;
  }

  /** The records the index leaves out (no valid key in the field), in ascending id. */
  getUnindexedState(): StoreQueryState<readonly StoredRow[]> {
    if (!this.table.isReady) return this.table.getState();
    this.catchUp();
    this.handedOut.left = true;
    this.leftState ??= { ready: true, value: this.left, error: undefined };
    return this.leftState;
  }

  private follow(changes: readonly RowChange[] | null): void {
    if (changes === null) {
      this.stopBuild?.();
      this.held = [null];
    } else {
      this.held.push(changes);
    }
    if (this.listeners.size > 0 || this.held.length > HELD_CHANGES) this.catchUp();
    for (const listener of [...this.listeners]) listener();
  }

  /** Applies the changes held since the view was last read. */
  private catchUp(): void {
    // The table first: bringing it up to date hands this view its last changes.
    const rows = this.table.rowsForNow;
    if (this.held.length === 0) return;
    const held = this.held;
    this.held = [];
    let count = 0;
    for (const changes of held) count = changes === null ? Infinity : count + changes.length;
    if (count > rows.length * REBUILD_SHARE + 16) this.rebuild(rows);
    else this.move(held as (readonly RowChange[])[]);
  }

  private rebuild(rows: readonly StoredRow[]): void {
    this.stopBuild?.();
    const indexed: StoredRow[] = [];
    const left: StoredRow[] = [];
    for (const row of rows) (isIndexKey(fieldOf(row, this.field)) ? indexed : left).push(row);
    indexed.sort(this.compare);
    this.publish(indexed, left);
  }

  /**
   * Moves the records of each commit's changes, in commit order: in the lists no one was handed,
   * else on one copy of each.
   */
  private move(commits: readonly (readonly RowChange[])[]): void {
    let indexed: StoredRow[] | undefined;
    let reversed: StoredRow[] | undefined;
    let left: StoredRow[] | undefined;
    const { handedOut } = this;
    const ownList = (list: readonly StoredRow[], shared: boolean) => (shared ? editableCopy(list) : (list as StoredRow[]));
    const inIndex = (row: StoredRow) => isIndexKey(fieldOf(row, this.field));
    // The reverse list moves in step, at the mirrored place.
    const own = () => {
      indexed ??= ownList(this.ascending, handedOut.ascending);
      if (this.descending && !reversed) reversed = ownList(this.descending, handedOut.descending);
      return indexed;
    };
    for (const { id, before, after } of commits.flat()) {
      if (before) {
        if (inIndex(before)) {
          const list = own();
          const at = searchPosition(list, this.field, fieldOf(before, this.field), id);
          if (removeAt(list, at, before) && reversed) removeAt(reversed, list.length - at, before);
        } else {
          left ??= ownList(this.left, handedOut.left);
          removeAt(left, searchId(left, id), before);
        }
      }
      if (after) {
        if (inIndex(after)) {
          const list = own();
          const at = searchPosition(list, this.field, fieldOf(after, this.field), id);
          if (reversed) insertAt(reversed, list.length - at, after);
          insertAt(list, at, after);
        } else {
          left ??= ownList(this.left, handedOut.left);
          insertAt(left, searchId(left, id), after);
        }
      }
    }
    this.publish(indexed ?? this.ascending, left ?? this.left, reversed, indexed !== undefined, left !== undefined);
  }

  /**
   * The lists after a change: new ones (a sort), or the same ones changed in place when told
   * (`indexedMoved`, `leftMoved`), which no one was handed.
   */
  private publish(indexed: readonly StoredRow[], left: readonly StoredRow[], reversed?: readonly StoredRow[], indexedMoved = false, leftMoved = false): void {
    if (indexed !== this.ascending || indexedMoved) {
      if (indexed !== this.ascending) this.handedOut.ascending = indexed === EMPTY_ROWS;
      if (reversed !== this.descending) this.handedOut.descending = false;
      this.ascending = indexed;
      this.descending = reversed;
      this.ascendingState = undefined;
      this.descendingState = undefined;
      this.changes += 1;
    }
    if (left !== this.left || leftMoved) {
      if (left !== this.left) this.handedOut.left = left === EMPTY_ROWS;
      this.left = left;
      this.leftState = undefined;
      this.changes += 1;
    }
    if (this.builtWaiters.size > 0 && this.isBuilt) {
      const waiting = [...this.builtWaiters];
      this.builtWaiters.clear();
      for (const resolve of waiting) resolve();
    }
  }
}

const RUN = 2_048;

/**
 * The records of `rows` that the index holds, sorted by `compare`, and those it leaves out, worked
 * out in idle slices (runs sorted, then merged pairwise); `done` gets both lists.
 */
function sortInSlices(
  rows: readonly StoredRow[],
  field: string,
  compare: (a: StoredRow, b: StoredRow) => number,
  done: (indexed: StoredRow[], left: StoredRow[]) => void,
): () => void {
  let indexed: StoredRow[] = [];
  const left: StoredRow[] = [];
  let position = 0;
  let width = RUN;
  let target: StoredRow[] = [];
  let pair = 0;
  let i = 0;
  let j = 0;
  // One step: a few hundred records split, a run sorted or a part of a merge; false once done.
  const step = (): boolean => {
    if (position < rows.length) {
      const end = Math.min(rows.length, position + 512);
      for (; position < end; position += 1) {
        const row = rows[position];
        (isIndexKey(fieldOf(row, field)) ? indexed : left).push(row);
      }
      if (position === rows.length) position = rows.length + 1;
      return true;
    }
    if (position === rows.length + 1) {
      // Runs, sorted one per step.
      if (pair < indexed.length) {
        const end = Math.min(indexed.length, pair + RUN);
        const run = indexed.slice(pair, end).sort(compare);
        for (let k = 0; k < run.length; k += 1) indexed[pair + k] = run[k];
        pair = end;
        return true;
      }
      position += 1;
      pair = 0;
      i = 0;
      j = RUN;
      // Filled in order, so that it stays a packed list: copies of it, at each write, are then
      // the engine's plain block copies.
      target = [];
    }
    if (width >= indexed.length) {
      done(indexed, left);
      return false;
    }
    // Merging the runs [pair, pair + width) and [pair + width, pair + 2 width), part by part.
    const middle = Math.min(indexed.length, pair + width);
    const end = Math.min(indexed.length, pair + 2 * width);
    // The pairs are merged in turn, so each record goes to the end of the target.
    for (let budget = 4_096; budget > 0 && (i < middle || j < end); budget -= 1) {
      target.push(j >= end || (i < middle && compare(indexed[i], indexed[j]) <= 0) ? indexed[i++] : indexed[j++]);
    }
    if (i < middle || j < end) return true;
    pair = end;
    if (pair >= indexed.length) {
      indexed = target;
      target = [];
      width *= 2;
      pair = 0;
    }
    i = pair;
    j = Math.min(indexed.length, pair + width);
    return true;
  };
  return sliced(step);
}
