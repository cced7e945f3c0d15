import { describe, expect, it } from 'vitest';
import { CORPUS_BLOCK_ROWS, SearchCorpus } from './searchCorpus';

interface Row {
  id: number;
  text: string;
}

const WORDS = ['loyer', 'vente', 'transport', 'crème', 'savon', '12/05/2026', 'mobile money', ''];
const rowsOf = (count: number, from = 0): Row[] =>
  Array.from({ length: count }, (_, i) => ({ id: from + i, text: `${WORDS[(from + i) % WORDS.length]} ${from + i}` }));
const oneByOne = (rows: readonly Row[], needle: string, limit = Infinity) => rows.filter((row) => row.text.includes(needle)).slice(0, limit);

describe('SearchCorpus', () => {
  const textOf = (row: Row) => row.text;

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
    expect(new SearchCorpus(textOf).find(rows, needle, limit)).toEqual(oneByOne(rows, needle, limit));
  });

  it('tests the records not joined yet one by one with the given rule, and joins them in slices', async () => {
    const rows = rowsOf(2 * CORPUS_BLOCK_ROWS + 5);
    const corpus = new SearchCorpus(textOf);
    let tested = 0;
    const test = (row: Row) => {
      tested += 1;
      return row.text.includes('loyer');
    };
    expect(corpus.find(rows, 'loyer', Infinity, test)).toEqual(oneByOne(rows, 'loyer'));
    expect(tested).toBe(rows.length);
    await new Promise<void>((resolve) => {
      corpus.prepare(rows);
      setTimeout(resolve, 200);
    });
    tested = 0;
    expect(corpus.find(rows, 'loyer', Infinity, test)).toEqual(oneByOne(rows, 'loyer'));
    expect(tested).toBe(0);
  });

  it('follows the list after records are put in front, taken out and changed', () => {
    const corpus = new SearchCorpus(textOf);
    let rows = rowsOf(3 * CORPUS_BLOCK_ROWS);
    expect(corpus.find(rows, '1')).toEqual(oneByOne(rows, '1'));
    rows = [...rowsOf(3, 90_000), ...rows];
    expect(corpus.find(rows, '9000')).toEqual(oneByOne(rows, '9000'));
    rows = rows.filter((row) => row.id !== 5 && row.id !== CORPUS_BLOCK_ROWS + 3);
    rows[100] = { id: rows[100].id, text: 'loyer changé' };
    for (const needle of ['changé', 'loyer', '5', 'vente 2']) expect(corpus.find(rows, needle)).toEqual(oneByOne(rows, needle));
  });

  it('answers each keystroke of a word as a new search would, limited or not, and after the list changed', () => {
    const corpus = new SearchCorpus(textOf);
    let rows = rowsOf(3 * CORPUS_BLOCK_ROWS);
    for (const [word, limit] of [['transport 1', Infinity], ['transport 1', 5], ['vente 12', Infinity], ['12/05', 3]] as const) {
      for (let end = 1; end <= word.length; end += 1) {
        const needle = word.slice(0, end);
        expect(corpus.find(rows, needle, limit)).toEqual(oneByOne(rows, needle, limit));
      }
      rows = [{ id: -1, text: `${word} ajouté` }, ...rows];
      expect(corpus.find(rows, word, limit)).toEqual(oneByOne(rows, word, limit));
    }
  });
});
