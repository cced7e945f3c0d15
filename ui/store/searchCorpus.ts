// A search box over a few years of records tests hundreds of thousands of texts at each keystroke.
// Testing them one by one (a lookup of the record's text, then a search in it) takes a few hundred
// milliseconds in the program's engine; the same texts joined into a few long texts, searched by
// the engine's own string search, take a few milliseconds. The joined texts are kept in blocks of
// consecutive records (see listBlocks.ts), so that after a write only the blocks around the
// records it touched are joined again.
import { LIST_BLOCK_ROWS, ListBlocks } from './listBlocks';

// Between two records' texts: a search box's text never holds it, so no match runs from one
// record into the next.
const SEPARATOR = '\u0001';
export const CORPUS_BLOCK_ROWS = LIST_BLOCK_ROWS;
const SLICE_MS = 8;
// A search narrows the last one's matches when they are at most this share of the list.
const NARROWING_SHARE = 16;

interface Block<T> {
  readonly rows: readonly T[];
  /** The records' texts, each followed by the separator. */
  readonly text: string;
  /** Where each record's text starts in `text`, and the text's length at the end. */
  readonly starts: Int32Array;
}

export class SearchCorpus<T extends object> {
  private readonly blocks: ListBlocks<T, Block<T>>;
  // The last search that found every match: the next keystroke of the same word finds only among them.
  private last: { rows: readonly T[]; needle: string; found: readonly T[] } | undefined;

  constructor(private readonly textOf: (row: T) => string) {
    this.blocks = new ListBlocks((rows) => this.join(rows));
  }

  /**
   * The records of `rows`, in their order, whose text holds `needle` (already trimmed and
   * lower-cased, not empty), at most `limit` of them: the same answer as testing each record's
   * `textOf(row).includes(needle)` in turn. With `test` (the same rule for one record), the
   * records not joined yet are tested one by one with it, rather than joined at once: a search
   * typed right after the screen opens does not wait for every text to be made.
   */
  find(rows: readonly T[], needle: string, limit = Infinity, test?: (row: T) => boolean): T[] {
    if (needle.includes(SEPARATOR)) return this.findOneByOne(rows, needle, limit);
    const last = this.last;
    // A needle that holds the last one is found only in texts that held the last one: when those
    // are few, they are tested one by one instead of searching every text again.
    if (last && last.rows === rows && needle.includes(last.needle) && last.found.length * NARROWING_SHARE <= rows.length) {
      const found = this.findOneByOne(last.found, needle, limit);
      this.remember(rows, needle, found, limit);
      return found;
    }
    const found = this.findInBlocks(rows, needle, limit, test);
    this.remember(rows, needle, found, limit);
    return found;
  }

  private remember(rows: readonly T[], needle: string, found: readonly T[], limit: number): void {
    this.last = found.length < limit ? { rows, needle, found } : undefined;
  }

  private findInBlocks(rows: readonly T[], needle: string, limit: number, test: ((row: T) => boolean) | undefined): T[] {
    const found: T[] = [];
    for (let position = 0; position < rows.length && found.length < limit; ) {
      const block = test ? this.blocks.known(rows, position) : this.blocks.at(rows, position);
      if (!block) {
        if (test!(rows[position])) found.push(rows[position]);
        position += 1;
        continue;
      }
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
      position += block.rows.length;
    }
    return found;
  }

  /** Joins the blocks of `rows` in short timer slices; answers a function that stops. */
  prepare(rows: readonly T[]): () => void {
    let position = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const slice = () => {
      const until = performance.now() + SLICE_MS;
      while (position < rows.length && performance.now() < until) position += this.blocks.at(rows, position).rows.length;
      timer = position < rows.length ? setTimeout(slice, 0) : undefined;
    };
    if (rows.length > 0) timer = setTimeout(slice, 0);
    return () => clearTimeout(timer);
  }

  private findOneByOne(rows: readonly T[], needle: string, limit: number): T[] {
    const found: T[] = [];
    for (const row of rows) {
      if (!this.textOf(row).includes(needle)) continue;
      found.push(row);
      if (found.length >= limit) break;
    }
    return found;
  }

  /** The joined texts of a block of records. */
  private join(blockRows: readonly T[]): Block<T> {
    const starts = new Int32Array(blockRows.length + 1);
    const texts = new Array<string>(blockRows.length);
    let length = 0;
    for (let index = 0; index < blockRows.length; index += 1) {
      starts[index] = length;
      texts[index] = this.textOf(blockRows[index]);
      length += texts[index].length + 1;
    }
    starts[blockRows.length] = length;
    // The closing separator joined in as well: one flat text, not a text and a piece appended.
    texts.push('');
    return { rows: blockRows, text: texts.join(SEPARATOR), starts };
  }
}

const corpora = new WeakMap<(row: never) => string, SearchCorpus<object>>();

/** The one corpus of a text function, shared by the screens that search with it. */
export function searchCorpusOf<T extends object>(textOf: (row: T) => string): SearchCorpus<T> {
  let corpus = corpora.get(textOf as (row: never) => string);
  if (!corpus) {
    corpus = new SearchCorpus(textOf as (row: object) => string);
    corpora.set(textOf as (row: never) => string, corpus);
  }
  return corpus as unknown as SearchCorpus<T>;
}
