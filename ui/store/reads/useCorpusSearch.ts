import { useEffect, useMemo, useRef, useState } from 'react';
import type { SearchCorpus } from './searchCorpus';

// What one keystroke may spend joining texts that are not joined yet: past it, the rest is left
// to the slices that join them, and the page stays free for the next keystroke.
const KEYSTROKE_BUDGET_MS = 40;

/**
 * The records of `rows` whose text holds `needle` (trimmed and lower-cased; empty searches
 * nothing), at most `limit` of them, found through `corpus`, which joins the texts of `rows` in
 * short slices from the moment the screen shows. Right after a long list has loaded, before its
 * texts are joined, a search may need more work than a keystroke should take: the answer is then
 * the last one given (nothing before the first, which leaves the list unfiltered) until the
 * slices are done, and the right one then.
 */
export function useCorpusSearch<T extends object, C, R extends T = T>(
  corpus: SearchCorpus<T, C>,
  rows: readonly R[],
  needle: string,
  limit: number,
  context: C,
): readonly R[] | undefined {
  const [joins, setJoins] = useState(0);
  const waiting = useRef(false);
  useEffect(
    () =>
      corpus.prepare(rows, context, () => {
        if (!waiting.current) return;
        waiting.current = false;
        setJoins((count) => count + 1);
      }),
    [corpus, rows, context],
  );
  const answer = useRef<readonly R[] | undefined>(undefined);
  return useMemo(() => {
    if (needle === '') return (answer.current = undefined);
    const found = corpus.findWithin(rows, needle, limit, context, KEYSTROKE_BUDGET_MS);
    if (found) answer.current = found;
    else waiting.current = true;
    return answer.current;
    // `joins` counts the slices' ends: the search is made again once they are done.
  }, [corpus, rows, needle, limit, context, joins]);
}
