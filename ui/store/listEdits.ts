// Edits of the long shared lists at a write. A screen holds the list it was given, so a write
// works on a copy; the copy is made once per list and write, with room for one more record, and
// each record is then put in or taken out by moving the records after it within that copy: an
// insertion into a copy of the exact size would copy the whole list a second time.

/** A copy of `list` that can take one more record without being copied again. */
export function editableCopy<T>(list: readonly T[]): T[] {
  if (list.length === 0) return [];
  const copy = list.concat([list[0]]);
  copy.pop();
  return copy;
}

/** Puts `item` at `at` in a list of one's own. */
export function insertAt<T>(list: T[], at: number, item: T): void {
  if (at >= list.length) {
    list.push(item);
    return;
  }
  list.push(list[list.length - 1]);
  list.copyWithin(at + 1, at, list.length - 1);
  list[at] = item;
}

/** Takes the record at `at` out of a list of one's own, when it is `expected`. */
export function removeAt<T>(list: T[], at: number, expected: T): boolean {
  if (list[at] !== expected) return false;
  list.copyWithin(at, at + 1);
  list.pop();
  return true;
}
