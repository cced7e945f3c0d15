// Edits of the long shared lists at a write. A record is put in or taken out with `splice`, which
// the engine does as one block move of the records after it; a move written with `copyWithin`
// goes record by record and takes tens of milliseconds on a list of a few hundred thousand.
// A list that a screen was handed is never edited: the edits go to a copy of it, made once per
// list and write, with room for one more record, so that an insertion does not make the engine
// copy the whole list a second time to grow it.

/** A copy of `list` that can take one more record without being copied again. */
export function editableCopy<T>(list: readonly T[]): T[] {
  if (list.length === 0) return [];
  const copy = list.concat([list[0]]);
  copy.pop();
  return copy;
}

/** Puts `item` at `at` in a list of one's own. */
export function insertAt<T>(list: T[], at: number, item: T): void {
  if (at >= list.length) list.push(item);
  else list.splice(at, 0, item);
}

/** Takes the record at `at` out of a list of one's own, when it is `expected`. */
export function removeAt<T>(list: T[], at: number, expected: T): boolean {
  if (list[at] !== expected) return false;
  if (at === list.length - 1) list.pop();
  else list.splice(at, 1);
  return true;
}
