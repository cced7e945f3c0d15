// What a screen works out over a long shared list (the joined search texts, a filtered and mapped
// list) is kept in blocks of consecutive records, each block found again by its first record. The
// shared lists keep the objects of the records that a write did not touch, so after a write every
// block but those around the records it touched is found again as it was, and only those are
// worked out again.
import { sliced } from './idleWork';

/** Records per block: short enough that a block is worked out within one short task. */
export const LIST_BLOCK_ROWS = 2_048;

export interface ListBlock<T> {
  readonly rows: readonly T[];
}

/** What a record is known by from one list to the next: by default the record itself. */
export type RowKey<T> = (row: T) => object;
const itself = <T extends object>(row: T): object => row;

export class ListBlocks<T extends object, B extends ListBlock<T>> {
  private readonly blocks = new WeakMap<object, B>();

  /**
   * `make` works a block out from its records. With `keyOf`, a block holds the records that have
   * the keys of its own, whether or not they are the same objects (a list derived anew after a
   * write, whose items stand for records that did not change). A block holds at most `blockRows`
   * records.
   */
  constructor(
    private readonly make: (rows: readonly T[]) => B,
    private readonly keyOf: RowKey<T> = itself,
    private readonly blockRows: number = LIST_BLOCK_ROWS,
  ) {}

  /** The block that holds the records of `rows` from `position` on, when one is known. */
  known(rows: readonly T[], position: number): B | undefined {
    const block = this.blocks.get(this.keyOf(rows[position]));
    return block && this.holds(rows, position, block.rows) ? block : undefined;
  }

  /** The block that holds the records of `rows` from `position` on, worked out now when none does. */
  at(rows: readonly T[], position: number): B {
    return this.known(rows, position) ?? this.join(rows, position);
  }

  /** Puts `block` in the place of the one that starts with the same record. */
  replace(block: B): void {
    this.blocks.set(this.keyOf(block.rows[0]), block);
  }

  /** A new block of the records of `rows` from `position` on. */
  private join(rows: readonly T[], position: number): B {
    // Up to the next block that still holds its records, when it would not fit in this one
    // (records a write put in front of a block make a short block, which the next write takes in),
    // else a whole block.
    // A block taken in is let go: kept under its first record, which lives on in the list, it would
    // stay in memory as long as the list does, one more short block (and its joined texts) per
    // sale put in front.
    const last = Math.min(rows.length, position + this.blockRows);
    let end = position + 1;
    while (end < last) {
      const next = this.known(rows, end);
      if (next && end + next.rows.length > last) break;
      if (next) this.blocks.delete(this.keyOf(rows[end]));
      end = next ? end + next.rows.length : end + 1;
    }
    const block = this.make(rows.slice(position, end));
    this.replace(block);
    return block;
  }

  private holds(rows: readonly T[], position: number, blockRows: readonly T[]): boolean {
    if (position + blockRows.length > rows.length) return false;
    const { keyOf } = this;
    for (let index = 0; index < blockRows.length; index += 1) {
      const row = rows[position + index];
      if (row !== blockRows[index] && keyOf(row) !== keyOf(blockRows[index])) return false;
    }
    return true;
  }
}

interface DerivedBlock<T, U, C> extends ListBlock<T> {
  /** Each record's item, in the place of the record. */
  readonly derived: readonly (U | undefined)[];
  readonly items: readonly U[];
  readonly context: C;
  /** The parts of the context that the block's records depend on, when told. */
  readonly keys?: ReadonlySet<unknown>;
}

/**
 * Which parts of a context each record's item depends on (the product of a movement), and which
 * parts differ from one context to the next: a block none of whose records depends on a part
 * that changed is kept as it is, without testing its records.
 */
export interface ContextParts<T, C> {
  partOf(row: T): unknown;
  changed(before: C, after: C): ReadonlySet<unknown>;
}

/**
 * A list derived record by record from a long list (`derive` answers a record's item, or nothing
 * to leave the record out), worked out block by block. The items may depend on a context (such as
 * the live product list): in a block worked out with another context, only the records for which
 * `stillValid` (a cheaper test than deriving again) fails have their items worked out again.
 */
export class BlockDerivation<T extends object, U, C> {
  private readonly blocks: ListBlocks<T, DerivedBlock<T, U, C>>;
  private context: C | undefined;
  // The parts that changed between two contexts, worked out once for each pair.
  private readonly changes = new WeakMap<object, { after: C; changed: ReadonlySet<unknown> }>();

  constructor(
    private readonly derive: (row: T, context: C) => U | undefined,
    private readonly stillValid: (row: T, item: U | undefined, context: C) => boolean,
    private readonly contextParts?: ContextParts<T, C>,
  ) {
    this.blocks = new ListBlocks((rows) => this.make(rows, this.context as C));
  }

  /** Every item of `rows` in their order. */
  list(rows: readonly T[], context: C): U[] {
    // One copy of the blocks' items by the engine, rather than an item at a time.
    return ([] as U[]).concat(...this.itemBlocks(rows, context));
  }

  /**
   * The items of `rows` block by block, in their order: a block that a change left as it was
   * gives the same list as before, so what is worked out from a block's items can be kept with it.
   */
  itemBlocks(rows: readonly T[], context: C): (readonly U[])[] {
    const parts: (readonly U[])[] = [];
    for (let position = 0; position < rows.length; ) {
      const block = this.blockAt(rows, position, context);
      parts.push(block.items);
      position += block.rows.length;
    }
    return parts;
  }

  /**
   * Works the blocks of `rows` out in idle moments, a block at a time, then calls `done`; answers
   * a function that stops.
   */
  prepare(rows: readonly T[], context: C, done?: () => void): () => void {
    let position = 0;
    return sliced(() => {
      if (position < rows.length) position += this.blockAt(rows, position, context).rows.length;
      if (position < rows.length) return true;
      done?.();
      return false;
    });
  }

  private blockAt(rows: readonly T[], position: number, context: C): DerivedBlock<T, U, C> {
    this.context = context;
    const block = this.blocks.at(rows, position);
    return block.context === context ? block : this.revalidated(block, context);
  }

  /** The block with the items of the records that `context` changes worked out again. */
  private revalidated(block: DerivedBlock<T, U, C>, context: C): DerivedBlock<T, U, C> {
    const { rows } = block;
    if (block.keys && !this.touches(block.keys, block.context, context)) {
      const kept = { ...block, context };
      this.blocks.replace(kept);
      return kept;
    }
    let derived = block.derived;
    for (let index = 0; index < rows.length; index += 1) {
      if (this.stillValid(rows[index], derived[index], context)) continue;
      if (derived === block.derived) derived = derived.slice();
      (derived as (U | undefined)[])[index] = this.derive(rows[index], context);
    }
    const items = derived === block.derived ? block.items : derived.filter((item): item is U => item !== undefined);
    const next = { ...block, derived, items, context };
    this.blocks.replace(next);
    return next;
  }

  /** Whether a part that `keys` holds differs between the two contexts. */
  private touches(keys: ReadonlySet<unknown>, before: C, after: C): boolean {
    const parts = this.contextParts!;
    let known = typeof before === 'object' && before !== null ? this.changes.get(before) : undefined;
    if (known?.after !== after) {
      known = { after, changed: parts.changed(before, after) };
      if (typeof before === 'object' && before !== null) this.changes.set(before, known);
    }
    for (const part of known.changed) if (keys.has(part)) return true;
    return false;
  }

  private make(rows: readonly T[], context: C): DerivedBlock<T, U, C> {
    const derived = rows.map((row) => this.derive(row, context));
    const items = derived.filter((item): item is U => item !== undefined);
    const keys = this.contextParts ? new Set(rows.map((row) => this.contextParts!.partOf(row))) : undefined;
    return { rows, derived, items, context, keys };
  }
}
