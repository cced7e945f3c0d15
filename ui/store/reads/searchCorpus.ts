// A search box over a few years of records tests hundreds of thousands of texts at each keystroke.
// Testing them one by one (a lookup of the record's text, then a search in it) takes a few hundred
// milliseconds in the program's engine, most of it spent reaching each record and its text in
// memory; the same texts joined into a few long texts, searched by the engine's own string search,
// take a few milliseconds. The joined texts are kept in blocks of consecutive records (see
// listBlocks.ts), so that after a write only the blocks around the records it touched are joined
// again. A record's text is made only while its block is joined and is kept nowhere else: texts
// kept per record would cost as much memory again, and a lookup per record at each keystroke.
import { sliced } from './idleWork';
import { ListBlocks, type RowKey } from './listBlocks';

// Between two records' texts: a search box's text never holds it, so no match runs from one
// record into the next.
const SEPARATOR = '\u0001';
// Fewer records than a derived list's block: a record's text costs far more than its item (up to
// about 0.1 ms each in the program's engine on a busy machine, the dates and amounts written out),
// and a block is joined in one piece, whether in an idle slice or after a write: 2,048 of them
// made a task of a quarter of a second that landed in a tab switch or under a keystroke.
export const CORPUS_BLOCK_ROWS = 256;
const SLICE_MS = 8;

/** How a corpus writes its records' texts. */
export interface CorpusTexts<T, C> {
  /**
   * The record's search text for `context` (what else the text depends on, such as the client
   * list), lower-cased as the search box compares it.
   */
  text(row: T, context: C): string;
  /**
   * What a record is known by from one list to the next, when a list stands for records by items
   * made anew (an entry of the history for its movement): an item of the same key and the same
   * text keeps its place in the joined texts. By default the record itself.
   */
  keyOf?: RowKey<T>;
  /**
   * Whether the text of `after` for `afterContext` is that of `before` (the item of the same key
   * when the block was joined) for `beforeContext`; without it, such a record's text is made again.
   */
  unchanged?(before: T, after: T, beforeContext: C, afterContext: C): boolean;
}

interface Block<T, C> {
  readonly rows: readonly T[];
  /** The records' texts, each followed by the separator. */
  readonly text: string;
  /** Where each record's text starts in `text`, and the text's length at the end. */
  readonly starts: Int32Array;
  readonly context: C;
}

export class SearchCorpus<T extends object, C = undefined> {
  private readonly blocks: ListBlocks<T, Block<T, C>>;
  private context: C | undefined;

  constructor(private readonly texts: CorpusTexts<T, C>) {
    this.blocks = new ListBlocks((rows) => this.join(rows, this.context as C), texts.keyOf, CORPUS_BLOCK_ROWS);
  }

  /**
   * The records of `rows`, in their order, whose text for `context` holds `needle` (already
   * trimmed and lower-cased, not empty), at most `limit` of them: the same answer as testing each
   * record's text in turn. The blocks not joined yet are joined now.
   */
  find<R extends T>(rows: readonly R[], needle: string, limit: number, context: C): R[] {
    return this.search(rows, needle, limit, context, Infinity) as R[];
  }

  /**
   * `find`, when it can answer within about `budgetMs` of joining blocks not joined yet; nothing
   * otherwise (what it joined is kept, and `prepare` joins the rest).
   */
  findWithin<R extends T>(rows: readonly R[], needle: string, limit: number, context: C, budgetMs: number): R[] | undefined {
    return this.search(rows, needle, limit, context, budgetMs) as R[] | undefined;
  }

  private search(rows: readonly T[], needle: string, limit: number, context: C, budgetMs: number): T[] | undefined {
    if (needle.includes(SEPARATOR)) return this.findOneByOne(rows, needle, limit, context);
    const found: T[] = [];
    const until = performance.now() + budgetMs;
    for (let position = 0; position < rows.length && found.length < limit; ) {
      const block = this.readyBlock(rows, position, context) ?? (performance.now() < until ? this.blockAt(rows, position, context) : undefined);
      if (!block) return undefined;
      const { text, starts } = block;
      const blockRows = block.rows;
      // Matches come in text order: the record of each is found by walking on from the last one
      // (a short needle matches most records, where a search from the start each time would cost
      // more than the match itself).
      let index = 0;
      for (let from = text.indexOf(needle); from >= 0; ) {
        while (starts[index + 1] <= from) index += 1;
        found.push(blockRows[index]);
        if (found.length >= limit) break;
        index += 1;
        from = text.indexOf(needle, starts[index]);
      }
      position += blockRows.length;
    }
    return found;
  }

  /** Joins the blocks of `rows` in short timer slices, then calls `done`; answers a function that stops. */
  prepare(rows: readonly T[], context: C, done?: () => void): () => void {
    let position = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const slice = () => {
      const until = performance.now() + SLICE_MS;
      while (position < rows.length && performance.now() < until) position += this.blockAt(rows, position, context).rows.length;
      if (position < rows.length) timer = setTimeout(slice, 0);
      else {
        timer = undefined;
        done?.();
      }
    };
    timer = setTimeout(slice, 0);
    return () => clearTimeout(timer);
  }

  /** Joins the blocks of `rows` in the page's idle moments; answers a function that stops. */
  prepareWhenIdle(rows: readonly T[], context: C): () => void {
    let position = 0;
    return sliced(() => {
      if (position < rows.length) position += this.blockAt(rows, position, context).rows.length;
      return position < rows.length;
    });
  }

  /**
   * The block of the records of `rows` from `position` on, for `context`, when its texts are
   * known without making any: joined for these very records, or for items of the same keys, or
   * for another context, whose texts are all unchanged.
   */
  private readyBlock(rows: readonly T[], position: number, context: C): Block<T, C> | undefined {
    const block = this.blocks.known(rows, position);
    if (!block) return undefined;
    const sameContext = block.context === context;
    // Known by the records themselves, the block holds these very records.
    if (sameContext && !this.texts.keyOf) return block;
    const { unchanged } = this.texts;
    let same = true;
    for (let index = 0; index < block.rows.length; index += 1) {
      const before = block.rows[index];
      const after = rows[position + index];
      if (before === after && sameContext) continue;
      if (!unchanged?.(before, after, block.context, context)) return undefined;
      same = false;
    }
    if (same) return block;
    const kept = { ...block, rows: rows.slice(position, position + block.rows.length), context };
    this.blocks.replace(kept);
    return kept;
  }

  private blockAt(rows: readonly T[], position: number, context: C): Block<T, C> {
    const ready = this.readyBlock(rows, position, context);
    if (ready) return ready;
    const stale = this.blocks.known(rows, position);
    if (!stale) {
      this.context = context;
      return this.blocks.at(rows, position);
    }
    const block = this.rejoined(stale, rows.slice(position, position + stale.rows.length), context);
    this.blocks.replace(block);
    return block;
  }

  /**
   * A block joined again for its records as they stand now and a context: the texts that neither
   * changes are taken from the block as it was, only the others are made again.
   */
  private rejoined(block: Block<T, C>, rows: readonly T[], context: C): Block<T, C> {
    const { unchanged } = this.texts;
    const { text, starts } = block;
    const texts = rows.map((row, index) => {
      const before = block.rows[index];
      const kept = (before === row && block.context === context) || unchanged?.(before, row, block.context, context);
      return kept ? text.slice(starts[index], starts[index + 1] - 1) : this.texts.text(row, context);
    });
    return this.joined(rows, texts, context);
  }

  private findOneByOne(rows: readonly T[], needle: string, limit: number, context: C): T[] {
    const found: T[] = [];
    for (const row of rows) {
      if (!this.texts.text(row, context).includes(needle)) continue;
      found.push(row);
      if (found.length >= limit) break;
    }
    return found;
  }

  /** The joined texts of a block of records. */
  private join(blockRows: readonly T[], context: C): Block<T, C> {
    return this.joined(blockRows, blockRows.map((row) => this.texts.text(row, context)), context);
  }

  private joined(blockRows: readonly T[], texts: string[], context: C): Block<T, C> {
    const starts = new Int32Array(blockRows.length + 1);
    let length = 0;
    for (let index = 0; index < blockRows.length; index += 1) {
      starts[index] = length;
      length += texts[index].length + 1;
    }
    starts[blockRows.length] = length;
    // The closing separator joined in as well: one flat text, not a text and a piece appended.
    texts.push('');
    return { rows: blockRows, text: texts.join(SEPARATOR), starts, context };
  }
}
