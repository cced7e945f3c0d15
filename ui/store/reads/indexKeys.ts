// The store's order of index keys, computed in memory so that lists kept in memory come out in
// exactly the order the store's own indexes give: numbers, then dates, then texts by UTF-16 code
// unit, then lists of keys (element by element). Any other value (a boolean, a missing field, an
// invalid date, not-a-number) is no key, and an index leaves its record out.

const NOT_A_KEY = -1;

function rankOf(value: unknown): number {
  if (typeof value === 'number') return Number.isNaN(value) ? NOT_A_KEY : 0;
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? NOT_A_KEY : 1;
  if (typeof value === 'string') return 2;
  if (Array.isArray(value)) return value.every(isIndexKey) ? 3 : NOT_A_KEY;
  return NOT_A_KEY;
}

/** Whether the store indexes a record whose field holds `value`. */
export function isIndexKey(value: unknown): boolean {
  return rankOf(value) !== NOT_A_KEY;
}

/** Compares two index keys (both must pass `isIndexKey`): negative, 0 or positive. */
export function compareKeys(a: unknown, b: unknown): number {
  const rank = rankOf(a);
  const difference = rank - rankOf(b);
  if (difference !== 0) return difference;
  switch (rank) {
    case 0:
      return (a as number) < (b as number) ? -1 : (a as number) > (b as number) ? 1 : 0;
    case 1: {
      const [x, y] = [(a as Date).getTime(), (b as Date).getTime()];
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case 2:
      return (a as string) < (b as string) ? -1 : (a as string) > (b as string) ? 1 : 0;
    default: {
      const [x, y] = [a as unknown[], b as unknown[]];
      for (let i = 0; i < x.length && i < y.length; i += 1) {
        const order = compareKeys(x[i], y[i]);
        if (order !== 0) return order;
      }
      return x.length - y.length;
    }
  }
}

type Keyed = { readonly id: number };

/** Index order of two records: their keys on `field`, equal keys by ascending `id`. */
export function compareByField(field: string): (a: Keyed, b: Keyed) => number {
  return (a, b) => {
    const x = fieldOf(a, field);
    const y = fieldOf(b, field);
    // Two valid dates or two numbers, by far the most common, without the general ranking: an
    // index of several hundred thousand records is sorted with these.
    if (x instanceof Date && y instanceof Date) {
      const [p, q] = [x.getTime(), y.getTime()];
      if (p === q) return a.id - b.id;
      if (p < q) return -1;
      if (p > q) return 1;
    } else if (typeof x === 'number' && typeof y === 'number') {
      if (x < y) return -1;
      if (x > y) return 1;
      if (x === y) return a.id - b.id;
    }
    return compareKeys(x, y) || a.id - b.id;
  };
}

export function fieldOf(row: object, field: string): unknown {
  return (row as Record<string, unknown>)[field];
}

/**
 * The first position in `rows` (sorted by `field`, then `id`) whose record comes at or after the
 * key `key` with the id `id`; an id of -Infinity or Infinity finds the first or the end of the
 * run of records with that key.
 */
export function searchPosition(rows: readonly Keyed[], field: string, key: unknown, id: number): number {
  let low = 0;
  let high = rows.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    const row = rows[middle];
    const order = compareKeys(fieldOf(row, field), key) || row.id - id;
    if (order < 0) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** The first position in `rows` (ascending `id`) whose `id` is at least `id`. */
export function searchId(rows: readonly Keyed[], id: number): number {
  let low = 0;
  let high = rows.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (rows[middle].id < id) low = middle + 1;
    else high = middle;
  }
  return low;
}
