import { db, writeTransaction, type ShopDatabase } from '../store';
import { BACKUP_TABLES, type BackupTableName } from './constants';
import { reviveDates } from './reviveDates';
import { sanitizeRows } from './sanitizeRows';
import { validateBackup } from './validateBackup';

type Rows = Record<string, unknown>[];

/**
 * The store gives new records the id after the highest one it holds, up to 2^53; a restored id
 * above the exact integers would leave the table unable to take any new record. No backup of
 * this program holds one, so such a file is refused before anything changes.
 */
function refuseExhaustingIds(table: BackupTableName, rows: Rows): void {
  for (const row of rows) {
    if (typeof row.id === 'number' && row.id > Number.MAX_SAFE_INTEGER) {
      throw new Error(`Sauvegarde refusée : l’identifiant ${row.id} de la table « ${table} » est trop grand.`);
    }
  }
}

/**
 * Replaces the whole content of the database with the backup's, in one read-write transaction
 * over the eleven tables: every table is cleared, then refilled, in the order of
 * `BACKUP_TABLES`. Rows keep their `id` and the store's counter rises past them; a row without
 * one gets a new id. Any failure undoes everything, the clearing included, and reaches the caller.
 */
export async function restoreBackup(content: unknown, database: ShopDatabase = db): Promise<void> {
  const backup = validateBackup(content);
  // The clean-up is plain work on the file: done before the transaction, which then holds only
  // the store's own requests and stays as short as the store allows.
  const rows = new Map<BackupTableName, Rows>();
  for (const table of BACKUP_TABLES) {
    const cleaned = sanitizeRows(table, reviveDates(table, backup.tables[table]));
    refuseExhaustingIds(table, cleaned);
    rows.set(table, cleaned);
  }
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
