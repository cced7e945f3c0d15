import { db as defaultDb, type ShopDatabase, type TableName } from './db';

/**
 * Runs `steps` in one read-write transaction over the named tables: reads inside see its own
 * earlier writes; it commits when `steps` resolves and is undone whole when it rejects, the error
 * reaching the caller. Live queries see its writes only once it commits.
 *
 * Inside `steps` await only this database's own calls: awaiting anything else (a timer, a host
 * command, a confirmation) lets the transaction commit early, and later writes then fail.
 */
export function writeTransaction<T>(
  tables: readonly TableName[],
  steps: () => Promise<T>,
  database: ShopDatabase = defaultDb,
): Promise<T> {
  return Promise.resolve(database.transaction('rw', [...tables], steps));
}
