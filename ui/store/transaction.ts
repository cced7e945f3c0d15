import Dexie, { type Transaction } from 'dexie';
import { db as defaultDb, type ShopDatabase, type TableName } from './db';

/** Puts every log of the web engine's stores on the disk; rejects when it could not. */
export type StoreFlush = () => Promise<void>;

// Only the shell can put the store on the disk, and only the start of the program knows whether
// it runs in the shell: it hands the flush in, once, before the first write. None in a browser.
let storeFlush: StoreFlush | undefined;

/** Hands in the flush that every outermost write transaction calls before its commit; `undefined` takes it back. */
export function setStoreFlush(flush: StoreFlush | undefined): void {
  storeFlush = flush;
}

/**
 * Before the commit of an outermost transaction, in the shell: everything the transaction wrote
 * is put on the disk, so that only its commit record is left to write.
 *
 * The web engine writes a transaction to its store's log in many writes and syncs the log only
 * at the commit. When the log fills up inside the transaction, the engine goes on in a new log
 * and closes the old one without a sync; the commit syncs only the new one. Until the old log has
 * become a table, a power cut would then keep the transaction's end and lose its start, though
 * the page was told it committed. A read makes the engine write out what the transaction still
 * holds; the shell then syncs every log, older first; the commit's own sync comes after.
 *
 * A flush that fails is logged and the commit goes ahead: the transaction then has the engine's
 * own sync at its commit, as it always had (durable but in that rare two-log case), whereas
 * failing it would undo, and refuse, every sale of a shop whose disk answers the flush badly.
 */
async function writeOutBeforeCommit(transaction: Transaction, table: TableName, flush: StoreFlush): Promise<void> {
  await transaction.table(table).get(-Infinity);
  try {
    // Keeps the transaction open while the host works: it would commit as soon as it waits on
    // anything but its own requests.
    await Dexie.waitFor(flush());
  } catch (failure) {
    console.error('Mise sur disque de la base impossible avant la validation :', failure);
  }
}

/**
 * Runs `steps` in one read-write transaction over the named tables: reads inside see its own
 * earlier writes; it commits when `steps` resolves and is undone whole when it rejects, the error
 * reaching the caller. Live queries see its writes only once it commits. Called inside another
 * write transaction that covers these tables, it joins that one; the outermost one alone puts
 * its writes on the disk before committing (see writeOutBeforeCommit).
 *
 * Inside `steps` await only this database's own calls: awaiting anything else (a timer, a host
 * command, a confirmation) lets the transaction commit early, and later writes then fail.
 */
export function writeTransaction<T>(
  tables: readonly TableName[],
  steps: () => Promise<T>,
  database: ShopDatabase = defaultDb,
): Promise<T> {
  return Promise.resolve(
    database.transaction('rw', [...tables], async (transaction) => {
      const result = await steps();
      const flush = storeFlush;
      if (!transaction.parent && flush) await writeOutBeforeCommit(transaction, tables[0], flush);
      return result;
    }),
  );
}
