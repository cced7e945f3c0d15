// The in-memory tables, index views and range reads of one database object, shared by every
// screen of the page, and the routing of committed changes to them.
import type Dexie from 'dexie';
import { subscribeToChanges, type ChangeFeedListener, type CommittedChanges } from './changeFeed';
import { IndexView } from './indexView';
import { DirectRange, ViewRange, type RangeSpec, type RangeStore } from './rangeRead';
import { TableSnapshot } from './tableSnapshot';

export class SharedReads implements ChangeFeedListener {
  private readonly tables = new Map<string, TableSnapshot>();
  private readonly views = new Map<string, IndexView>();
  private readonly directRanges = new Map<string, Set<DirectRange>>();

  constructor(private readonly database: Dexie) {
    subscribeToChanges(database, this);
  }

  table(name: string): TableSnapshot {
    let table = this.tables.get(name);
    if (!table) {
      table = new TableSnapshot(this.database, name);
      this.tables.set(name, table);
    }
    return table;
  }

  view(name: string, field: string): IndexView {
    const key = `${name}\u0000${field}`;
    let view = this.views.get(key);
    if (!view) {
      view = new IndexView(this.table(name), field);
      this.views.set(key, view);
    }
    return view;
  }

  /** A range: a slice of the table when it is in memory already, else read by its index. */
  range(spec: RangeSpec): RangeStore {
    if (this.tables.get(spec.table)?.isReady) return new ViewRange(this.view(spec.table, spec.field), spec);
    return new DirectRange(this.database, spec, (range) => {
      let ranges = this.directRanges.get(spec.table);
      if (!ranges) {
        ranges = new Set();
        this.directRanges.set(spec.table, ranges);
      }
      ranges.add(range);
      return () => ranges.delete(range);
    });
  }

  committed(changes: CommittedChanges): void {
    for (const [name, ops] of changes) {
      this.tables.get(name)?.apply(ops);
      for (const range of this.directRanges.get(name) ?? []) range.apply(ops);
    }
  }

  foreign(tables: ReadonlySet<string> | null): void {
    // Out of the store's event, so that the reads start in no transaction of the library.
    queueMicrotask(() => {
      for (const [name, table] of this.tables) if (!tables || tables.has(name)) table.reload();
      for (const [name, ranges] of this.directRanges) {
        if (!tables || tables.has(name)) for (const range of ranges) range.refresh();
      }
    });
  }

  closed(): void {
    for (const table of this.tables.values()) table.forget();
    for (const ranges of this.directRanges.values()) for (const range of ranges) range.forget();
  }

  reopened(): void {
    queueMicrotask(() => {
      for (const table of this.tables.values()) table.resume();
      for (const ranges of this.directRanges.values()) for (const range of ranges) range.refresh();
    });
  }
}

const registries = new WeakMap<Dexie, SharedReads>();

export function sharedReadsOf(database: Dexie): SharedReads {
  let reads = registries.get(database);
  if (!reads) {
    reads = new SharedReads(database);
    registries.set(database, reads);
  }
  return reads;
}
