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

export class ListBlocks<T extends object, B extends ListBlock<T>> {
  private readonly blocks = new WeakMap<T, B>();

  /** `make` works a block out from its records. */
  constructor(private readonly make: (rows: readonly T[]) => B) {}

  /** The block that holds the records of `rows` from `position` on, when one is known. */
  known(rows: readonly T[], position: number): B | undefined {
    const block = this.blocks.get(rows[position]);
    return block && holds(rows, position, block.rows) ? block : undefined;
  }

  /** The block that holds the records of `rows` from `position` on, worked out now when none does. */
  at(rows: readonly T[], position: number): B {
    return this.known(rows, position) ?? this.join(rows, position);
  }

  /** Puts `block` in the place of the one that starts with the same record. */
  replace(block: B): void {
    this.blocks.set(block.rows[0], block);
  }

  /** A new block of the records of `rows` from `position` on. */
  private join(rows: readonly T[], position: number): B {
    // Up to the next block that still holds its records, when it would not fit in this one
    // (records a write put in front of a block make a short block, which the next write takes in),
    // else a whole block.
    const last = Math.min(rows.length, position + LIST_BLOCK_ROWS);
    let end = position + 1;
    while (end < last) {
      const next = this.known(rows, end);
      if (next && end + next.rows.length > last) break;
      end = next ? end + next.rows.length : end + 1;
    }
    const block = this.make(rows.slice(position, end));
    this.blocks.set(block.rows[0], block);
    return block;
  }
}

function holds<T>(rows: readonly T[], position: number, blockRows: readonly T[]): boolean {
  if (position + blockRows.length > rows.length) return false;
  for (let index = 0; index < blockRows.length; index += 1) if (rows[position + index] !== blockRows[index]) return false;
  return true;
}

interface DerivedBlock<T, U, C> extends ListBlock<T> {
  /** Each record's item, in the place of the record. */
  readonly derived: readonly (U | undefined)[];
  readonly items: readonly U[];
  readonly context: C;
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

  constructor(
    private readonly derive: (row: T, context: C) => U | undefined,
    private readonly stillValid: (row: T, item: U | undefined, context: C) => boolean,
  ) {
    this.blocks = new ListBlocks((rows) => this.make(rows, this.context as C));
  }

  /** Every item of `rows` in their order. */
  list(rows: readonly T[], context: C): U[] {
    const items: U[] = [];
    for (let position = 0; position < rows.length; ) {
      const block = this.blockAt(rows, position, context);
      for (const item of block.items) items.push(item);
      position += block.rows.length;
    }
    return items;
  }

  /** Works the blocks of `rows` out in idle moments, a block at a time; answers a function that stops. */
  prepare(rows: readonly T[], context: C): () => void {
    let position = 0;
    return sliced(() => {
      if (position < rows.length) position += this.blockAt(rows, position, context).rows.length;
      return position < rows.length;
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
    let derived = block.derived;
    for (let index = 0; index < rows.length; index += 1) {
      if (this.stillValid(rows[index], derived[index], context)) continue;
      if (derived === block.derived) derived = derived.slice();
      (derived as (U | undefined)[])[index] = this.derive(rows[index], context);
    }
    const items = derived === block.derived ? block.items : derived.filter((item): item is U => item !== undefined);
    const next = { rows, derived, items, context };
    this.blocks.replace(next);
    return next;
  }

  private make(rows: readonly T[], context: C): DerivedBlock<T, U, C> {
    const derived = rows.map((row) => this.derive(row, context));
    const items = derived.filter((item): item is U => item !== undefined);
    return { rows, derived, items, context };
  }
}
