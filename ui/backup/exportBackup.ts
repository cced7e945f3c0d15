import { db, type ShopDatabase } from '../store';
import { backupFileName } from '../bridge/brivantoApp';
import { APP_CODE, BACKUP_TABLES, BACKUP_VERSION, type BackupFile, type BackupRecord } from './constants';

/**
 * Every record of the eleven tables, each in ascending `id`, read in one read-only transaction:
 * a sale or a settlement committing meanwhile lands wholly before or wholly after the backup, so
 * the debts in the file always agree with the balances and the journal.
 *
 * The records stay as stored; `serializeBackup` writes their dates as ISO texts in UTC, drops
 * absent fields and writes not-a-number and the infinities as null.
 */
export async function exportBackup(database: ShopDatabase = db): Promise<BackupFile> {
  const tables = await database.transaction('r', [...BACKUP_TABLES], () =>
    Promise.all(BACKUP_TABLES.map((name) => database.table(name).toArray() as Promise<BackupRecord[]>)),
  );
  return {
    appCode: APP_CODE,
    backupVersion: BACKUP_VERSION,
    exportedAt: new Date().toISOString(),
    tables: Object.fromEntries(BACKUP_TABLES.map((name, index) => [name, tables[index]])) as BackupFile['tables'],
  };
}

/** The file's text: two spaces per level, non-ASCII characters as themselves, no final line break. */
export function serializeBackup(backup: BackupFile): string {
  return JSON.stringify(backup, null, 2);
}

/** Outside the shell: hands the file to the browser as a download named for today's UTC day. */
export function downloadBackup(backup: BackupFile): void {
  const url = URL.createObjectURL(new Blob([serializeBackup(backup)], { type: 'application/json' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = backupFileName();
  link.style.display = 'none';
  document.body.appendChild(link);
  try {
    link.click();
  } finally {
    link.remove();
    // The browser reads the file from the link after this task; release it on the next one.
    setTimeout(() => URL.revokeObjectURL(url), 0);
  }
}
