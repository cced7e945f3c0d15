import type { ShopDatabase, StoreTable, TableName } from './db';
import { writeTransaction } from './transaction';

/** Field changes of a record: a field given as undefined is removed; the key cannot change. */
export type RecordChanges<T> = { [K in Exclude<keyof T, 'id'>]?: T[K] | undefined };

/**
 * Updates the record `id` with `changes`, as the table's own `update` does (only those fields
 * change, a field given as undefined is removed, a missing id changes nothing and is no error),
 * in two store requests (read, write) where `update` takes three; inside a write transaction that
 * covers the table it joins it, otherwise it runs in a transaction of its own. Resolves to the
 * number of records changed, 0 or 1.
 */
export function updateRecord<T extends { id?: number }>(
  table: StoreTable<T>,
  id: number,
  changes: RecordChanges<T>,
): Promise<0 | 1> {
  return writeTransaction(
    [table.name as TableName],
    async (): Promise<0 | 1> => {
      const current = await table.get(id);
      if (current === undefined) return 0;
      const next: Record<string, unknown> = { ...current };
      for (const [field, value] of Object.entries(changes)) {
        if (field === 'id') continue;
        if (value === undefined) delete next[field];
        else next[field] = value;
      }
      await table.put(next as T);
      return 1;
    },
    table.db as ShopDatabase,
  );
}
