// The in-memory tables, index views and range reads of one database object, shared by every
// screen of the page, and the routing of committed changes to them.
import type Dexie from 'dexie';
import { subscribeToChanges, type ChangeFeedListener, type CommittedChanges } from './changeFeed';
import { IndexView } from './indexView';
import { DirectRange, ViewRange, type RangeAsked, type RangeStore } from './rangeRead';
import { TableSnapshot, type ScreenReads } from './tableSnapshot';
import { INPUT_QUIET_MS, lastUserInput } from './userInput';

export class SharedReads implements ChangeFeedListener, ScreenReads {
  private readonly tables = new Map<string, TableSnapshot>();
  private readonly views = new Map<string, IndexView>();
  private readonly directRanges = new Map<string, Set<DirectRange>>();
  // The indexes that screens read ranges of, per table: their views are worth having ready.
  private readonly rangeFields = new Map<string, Set<string>>();
  private readsInFlight = 0;
  private whenAnswered: (() => void)[] = [];

  constructor(private readonly database: Dexie) {
    subscribeToChanges(database, this);
    // The user's inputs are followed from the start, so that the first click already counts.
    lastUserInput();
  }

  table(name: string): TableSnapshot {
    let table = this.tables.get(name);
    if (!table) {
      table = new TableSnapshot(this.database, name, this);
      this.tables.set(name, table);
    }
    return table;
  }

  /**
   * Puts in order, in idle moments, the indexes of `table` that screens have read ranges of, so
   * that their next ranges are cut from memory.
   */
  prepareRangeViews(name: string): void {
    if (!this.tables.get(name)?.isReady) return;
    for (const field of this.rangeFields.get(name) ?? []) {
      void this.view(name, field).prepare();
    }
  }

  started(): () => void {
    this.readsInFlight += 1;
    let done = false;
    return () => {
      if (done) return;
      done = true;
      this.readsInFlight -= 1;
      if (this.readsInFlight > 0) return;
      const waiting = this.whenAnswered;
      this.whenAnswered = [];
      for (const resolve of waiting) resolve();
    };
  }

  /**
   * Resolves once no screen's read is in flight and the user has left the page alone for a moment:
   * each answer of a background load is a task of the page, and a click or a keystroke (a tab
   * opened, a day picked) must not find its screen's work queued behind a stream of them.
   */
  async answered(): Promise<void> {
    for (;;) {
      if (this.readsInFlight > 0) await new Promise<void>((resolve) => this.whenAnswered.push(resolve));
      const quietFor = performance.now() - lastUserInput();
      if (quietFor >= INPUT_QUIET_MS) return;
      await new Promise((resolve) => setTimeout(resolve, INPUT_QUIET_MS - quietFor));
    }
  }

  view(name: string, field: string): IndexView {
    const key = viewKey(name, field);
    let view = this.views.get(key);
    if (!view) {
      view = new IndexView(this.table(name), field);
      this.views.set(key, view);
    }
    return view;
  }

  /**
   * A range: a slice of the index's view when the table and that view are in memory already, else
   * read by the store's index (a few records for a day, where sorting a whole table first would
   * take far longer).
   */
  range(asked: RangeAsked): RangeStore {
    let fields = this.rangeFields.get(asked.table);
    if (!fields) {
      fields = new Set();
      this.rangeFields.set(asked.table, fields);
    }
    fields.add(asked.field);
    if (this.views.get(viewKey(asked.table, asked.field))?.isBuilt) {
      return new ViewRange(this.view(asked.table, asked.field), asked);
    }
    return new DirectRange(this.database, asked, this, (range) => {
      let ranges = this.directRanges.get(asked.table);
      if (!ranges) {
        ranges = new Set();
        this.directRanges.set(asked.table, ranges);
      }
      ranges.add(range);
      return () => ranges.delete(range);
    });
  }

  committed(changes: CommittedChanges): void {
    for (const [name, ops] of changes) {
      if (ops === 'reload') {
        this.tables.get(name)?.restart();
        for (const range of this.directRanges.get(name) ?? []) {
          range.forget();
          range.refresh();
        }
        continue;
      }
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

function viewKey(table: string, field: string): string {
  return `${table}\u0000${field}`;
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
