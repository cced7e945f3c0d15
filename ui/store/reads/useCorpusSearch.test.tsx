import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { SearchCorpus } from './searchCorpus';
import { useCorpusSearch } from './useCorpusSearch';

interface Row {
  id: number;
}

/** A corpus that answers within the budget only what `answers` holds for a needle, and whose slices end when told. */
function stubCorpus(answers: Map<string, Row[]>) {
  let ends: Array<() => void> = [];
  const corpus = {
    findWithin: (_rows: readonly Row[], needle: string) => answers.get(needle),
    prepare: (_rows: readonly Row[], _context: undefined, done?: () => void) => {
      if (done) ends.push(done);
      return () => undefined;
    },
  } as unknown as SearchCorpus<Row>;
  const endSlices = () => {
    const waiting = ends;
    ends = [];
    for (const end of waiting) end();
  };
  return { corpus, endSlices };
}

describe('useCorpusSearch', () => {
  it('keeps the last answer while the texts are still being joined, then gives the right one', () => {
    const rows = [{ id: 1 }, { id: 2 }, { id: 3 }];
    const answers = new Map([['a', [rows[0], rows[1]]]]);
    const { corpus, endSlices } = stubCorpus(answers);
    const { result, rerender } = renderHook(({ needle }) => useCorpusSearch(corpus, rows, needle, Infinity, undefined), {
      initialProps: { needle: 'b' },
    });
    // Nothing could be answered yet and nothing was answered before: the list stays unfiltered.
    expect(result.current).toBeUndefined();
    rerender({ needle: 'a' });
    expect(result.current).toEqual([rows[0], rows[1]]);
    rerender({ needle: 'ab' });
    expect(result.current).toEqual([rows[0], rows[1]]);
    answers.set('ab', [rows[1]]);
    act(endSlices);
    expect(result.current).toEqual([rows[1]]);
    rerender({ needle: '' });
    expect(result.current).toBeUndefined();
  });
});
