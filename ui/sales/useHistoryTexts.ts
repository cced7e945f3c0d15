import { useEffect, useMemo } from 'react';
import { compareByField } from '../store/indexKeys';
import { walkWhenIdle } from '../store/idleWork';
import type { Sale } from '../store';
import { alignTexts, type AlignedTexts } from './history';

const byDate = compareByField('date');
// The history's order: newest first, equal dates by descending number.
// The last array built, for whatever list and text function, kept while the screen is closed: a
// cache checked against the list and the function before each use, never shown as such.
const lastBuilt: { current: AlignedTexts<never> | undefined } = { current: undefined };

const newestFirst = (a: Sale & { id: number }, b: Sale & { id: number }) => byDate(b, a);

/**
 * A text function for `filterHistory` over `sales` (newest first) that reads the sales' texts
 * from an array kept place for place with the list. The array is built in idle moments once the
 * screen has the list; a search typed before that builds it at once. After a write it is carried
 * over to the new list when a search needs it, with only the changed sales worked out again.
 */
export function useHistoryTexts<T extends Sale & { id: number }>(
  sales: readonly T[],
  textOf: (sale: T) => string,
  searching: boolean,
): (sale: T, index: number) => string {
  const latest = lastBuilt as { current: AlignedTexts<T> | undefined };

  useEffect(() => {
    const held = latest.current;
    if ((held && held.textOf === textOf) || sales.length === 0) return undefined;
    const list = sales;
    const texts: string[] = [];
    return walkWhenIdle(list, (sale) => {
      texts.push(textOf(sale));
      if (texts.length === list.length) latest.current = { sales: list, textOf, texts };
    });
  }, [sales, textOf]);

  return useMemo(() => {
    if (!searching || sales.length === 0) return textOf;
    const held = latest.current;
    const aligned = held && held.sales === sales && held.textOf === textOf ? held : alignTexts(sales, textOf, newestFirst as (a: T, b: T) => number, held);
    latest.current = aligned;
    return (sale: T, index: number) => (aligned.sales[index] === sale ? aligned.texts[index] : textOf(sale));
  }, [searching, sales, textOf]);
}
