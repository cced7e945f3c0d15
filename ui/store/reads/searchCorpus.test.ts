import { describe, expect, it } from 'vitest';
import { CORPUS_BLOCK_ROWS, SearchCorpus } from './searchCorpus';

interface Row {
  id: number;
  text: string;
  ownerId?: number;
}
type Owners = ReadonlyMap<number, string>;

const WORDS = ['loyer', 'vente', 'transport', 'crème', 'savon', '12/05/2026', 'mobile money', ''];
const rowsOf = (count: number, from = 0): Row[] =>
  Array.from({ length: count }, (_, i) => ({ id: from + i, text: `${WORDS[(from + i) % WORDS.length]} ${from + i}` }));
const oneByOne = (rows: readonly Row[], needle: string, limit = Infinity) => rows.filter((row) => row.text.includes(needle)).slice(0, limit);

const textOf = (row: Row) => row.text;
const plainCorpus = () => new SearchCorpus<Row>({ text: textOf });

describe('SearchCorpus', () => {
  it.each([
    ['a word', 'loyer', Infinity],
    ['a number that runs across records', '9 l', Infinity],
    ['a single character', 'e', Infinity],
    ['nothing', 'introuvable', Infinity],
    ['the first rows only', 'o', 7],
    ['the last row', `${2 * CORPUS_BLOCK_ROWS + 10}`, Infinity],
    ['a text that holds the separator', 'lo\u0001', Infinity],
  ])('finds what testing each text finds: %s', (_, needle, limit) => {
    const rows = rowsOf(2 * CORPUS_BLOCK_ROWS + 11);
    expect(plainCorpus().find(rows, needle, limit, undefined)).toEqual(oneByOne(rows, needle, limit));
  });

  it('answers within a budget only what it could join, and everything once its slices are done', async () => {
    const rows = rowsOf(3 * CORPUS_BLOCK_ROWS + 5);
    let made = 0;
    const corpus = new SearchCorpus<Row>({ text: (row) => ((made += 1), row.text) });
    expect(corpus.findWithin(rows, 'e', 10, undefined, 0)).toBeUndefined();
    expect(made).toBe(0);
    // Enough matches in the first block: found without joining the others.
    expect(corpus.findWithin(rows, 'e', 10, undefined, 1_000)).toEqual(oneByOne(rows, 'e', 10));
    expect(made).toBe(CORPUS_BLOCK_ROWS);
    // Every record needed and no time to join them: no answer, and nothing joined.
    expect(corpus.findWithin(rows, 'loyer', Infinity, undefined, 0)).toBeUndefined();
    expect(made).toBe(CORPUS_BLOCK_ROWS);
    await new Promise<void>((resolve) => corpus.prepare(rows, undefined, resolve));
    expect(made).toBe(rows.length);
    expect(corpus.findWithin(rows, 'loyer', Infinity, undefined, 0)).toEqual(oneByOne(rows, 'loyer'));
    // Prepared again, nothing is made again.
    await new Promise<void>((resolve) => corpus.prepare(rows, undefined, resolve));
    expect(made).toBe(rows.length);
  });

  it('follows the list after records are put in front, taken out and changed', () => {
    const corpus = plainCorpus();
    let rows = rowsOf(3 * CORPUS_BLOCK_ROWS);
    expect(corpus.find(rows, '1', Infinity, undefined)).toEqual(oneByOne(rows, '1'));
    rows = [...rowsOf(3, 90_000), ...rows];
    expect(corpus.find(rows, '9000', Infinity, undefined)).toEqual(oneByOne(rows, '9000'));
    rows = rows.filter((row) => row.id !== 5 && row.id !== CORPUS_BLOCK_ROWS + 3);
    rows[100] = { id: rows[100].id, text: 'loyer changé' };
    for (const needle of ['changé', 'loyer', '5', 'vente 2']) expect(corpus.find(rows, needle, Infinity, undefined)).toEqual(oneByOne(rows, needle));
  });

  it('answers each keystroke of a word as a new search would, limited or not, and after the list changed', () => {
    const corpus = plainCorpus();
    let rows = rowsOf(3 * CORPUS_BLOCK_ROWS);
    for (const [word, limit] of [['transport 1', Infinity], ['transport 1', 5], ['vente 12', Infinity], ['12/05', 3], ['savon 4', Infinity]] as const) {
      for (let end = 1; end <= word.length; end += 1) {
        const needle = word.slice(0, end);
        expect(corpus.find(rows, needle, limit, undefined)).toEqual(oneByOne(rows, needle, limit));
      }
      rows = [{ id: -1, text: `${word} ajouté` }, ...rows];
      expect(corpus.find(rows, word, limit, undefined)).toEqual(oneByOne(rows, word, limit));
    }
  });

  it('makes again, for a new context, only the texts that it changes, and answers as a new search would', () => {
    const withOwner = (row: Row, owners: Owners) => `${row.text} ${row.ownerId === undefined ? '' : (owners.get(row.ownerId) ?? 'parti')}`;
    let made = 0;
    const corpus = new SearchCorpus<Row, Owners>({
      text: (row, owners) => ((made += 1), withOwner(row, owners)),
      unchanged: (_, row, before, after) => row.ownerId === undefined || before.get(row.ownerId) === after.get(row.ownerId),
    });
    const rows = rowsOf(3 * CORPUS_BLOCK_ROWS).map((row) => (row.id % 50 === 0 ? { ...row, ownerId: row.id % 3 } : row));
    const fresh = (owners: Owners, needle: string) => rows.filter((row) => withOwner(row, owners).includes(needle));
    let owners: Owners = new Map([[0, 'rasoa'], [1, 'soa'], [2, 'bema']]);
    expect(corpus.find(rows, 'rasoa', Infinity, owners)).toEqual(fresh(owners, 'rasoa'));
    const steps: Array<[string, Owners]> = [
      ['a client renamed', new Map([[0, 'rasoa'], [1, 'soanirina'], [2, 'bema']])],
      ['the same names in a new list', new Map([[0, 'rasoa'], [1, 'soanirina'], [2, 'bema']])],
      ['a client removed', new Map([[0, 'rasoa'], [1, 'soanirina']])],
      ['a client who owns nothing added', new Map([[0, 'rasoa'], [1, 'soanirina'], [7, 'koto']])],
    ];
    for (const [, next] of steps) {
      const changed = rows.filter((row) => row.ownerId !== undefined && owners.get(row.ownerId) !== next.get(row.ownerId)).length;
      owners = next;
      made = 0;
      for (const needle of ['s', 'so', 'soa', 'soan', 'parti', 'bema', 'vente 1']) expect(corpus.find(rows, needle, Infinity, owners)).toEqual(fresh(owners, needle));
      expect(made).toBe(changed);
    }
  });

  it('keeps the texts of items made anew for the same records, and makes again only those whose text changed', () => {
    interface Item { row: Row; label: string }
    let made = 0;
    const corpus = new SearchCorpus<Item>({
      text: (item) => ((made += 1), `${item.row.text} ${item.label}`),
      keyOf: (item) => item.row,
      unchanged: (before, after) => before.label === after.label,
    });
    const rows = rowsOf(3 * CORPUS_BLOCK_ROWS);
    const itemsOf = (label: (row: Row) => string) => rows.map((row) => ({ row, label: label(row) }));
    const fresh = (items: readonly Item[], needle: string) => items.filter((item) => `${item.row.text} ${item.label}`.includes(needle));
    let items = itemsOf(() => 'pot');
    expect(corpus.find(items, 'pot', Infinity, undefined)).toEqual(fresh(items, 'pot'));
    for (const [label, changed] of [[() => 'pot', 0], [(row: Row) => (row.id % 100 === 0 ? 'flacon' : 'pot'), Math.ceil(rows.length / 100)]] as const) {
      items = itemsOf(label);
      made = 0;
      for (const needle of ['flacon', 'pot', 'loyer 1']) {
        const [found, expected] = [corpus.find(items, needle, Infinity, undefined), fresh(items, needle)];
        expect(found).toEqual(expected);
        // The items of the list as it is now, not those the texts were joined for.
        expect(found.every((item, index) => item === expected[index])).toBe(true);
      }
      expect(made).toBe(changed);
    }
  });
});
