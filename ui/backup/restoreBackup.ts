import { db, writeTransaction, type ShopDatabase } from '../store';
import { BACKUP_TABLES, type BackupFile, type BackupTableName } from './format/constants';
import { reviveDates } from './reviveDates';
import { sanitizeRows } from './sanitizeRows';
import { validateBackup } from './validateBackup';

type Rows = Record<string, unknown>[];

/**
 * New records made after a restore take the id after the highest one the table holds, and the
 * store makes none past 2^53. Room for 2^32 of them (a record a second for over a century), all
 * exact integers, is kept above every restored id.
 */
export const ID_HEADROOM = 2 ** 32;
export const HIGHEST_RESTORED_ID = Number.MAX_SAFE_INTEGER - ID_HEADROOM;

function refuseExhaustingIds(table: BackupTableName, rows: Rows): void {
  for (const row of rows) {
    if (typeof row.id === 'number' && row.id > HIGHEST_RESTORED_ID) {
      throw new Error(`Sauvegarde refusée : l’identifiant ${row.id} de la table « ${table} » est trop grand.`);
    }
  }
}

/** A file checked and cleaned, ready to replace the database's content. */
export interface PreparedRestore {
  backup: BackupFile;
  rows: ReadonlyMap<BackupTableName, Rows>;
}

/**
 * Everything a restore does before it touches the store: the validation, the date revival, the
 * clean-up and the refusal of ids that would leave a table unable to take new records. Plain
 * work on the file, done before the user is asked, so that a refused file is refused first.
 */
export function prepareRestore(content: unknown): PreparedRestore {
  const backup = validateBackup(content);
  const rows = new Map<BackupTableName, Rows>();
  for (const table of BACKUP_TABLES) {
    const cleaned = sanitizeRows(table, reviveDates(table, backup.tables[table]));
    refuseExhaustingIds(table, cleaned);
    rows.set(table, cleaned);
  }
  return { backup, rows };
}

/**
 * Replaces the whole content of the database with the prepared file's, in one read-write
 * transaction over the eleven tables: every table is cleared, then refilled, in the order of
 * `BACKUP_TABLES`. Rows keep their `id` and the store's counter rises past them; a row without
 * one gets a new id. Any failure undoes everything, the clearing included, and reaches the caller.
 */
export async function writeRestore({ rows }: PreparedRestore, database: ShopDatabase = db): Promise<void> {
  await writeTransaction(
    BACKUP_TABLES,
    async () => {
      for (const table of BACKUP_TABLES) await database.table(table).clear();
      for (const table of BACKUP_TABLES) {
        const tableRows = rows.get(table)!;
        if (tableRows.length > 0) await database.table(table).bulkPut(tableRows);
      }
    },
    database,
  );
}

/** Checks and cleans the parsed content of a file, then replaces the database's content with it. */
export async function restoreBackup(content: unknown, database: ShopDatabase = db): Promise<void> {
  await writeRestore(prepareRestore(content), database);
}
