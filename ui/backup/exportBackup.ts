import { db, type ShopDatabase } from '../store';
import { backupFilePieces } from './format/backupText';
import { APP_CODE, BACKUP_TABLES, BACKUP_VERSION, backupFileName, type BackupFile, type BackupRecord } from './format/constants';

/**
 * Every record of the eleven tables, each in ascending `id`, read in one read-only transaction:
 * a sale or a settlement committing meanwhile lands wholly before or wholly after the backup, so
 * the debts in the file always agree with the balances and the journal.
 *
 * The records stay as stored; `backupFilePieces` writes their dates as ISO texts in UTC, drops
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

/** Outside the shell: hands the file to the browser as a download named for today's UTC day. */
export function downloadBackup(backup: BackupFile): void {
  // Each piece becomes a blob of its own as soon as it is made: no text or byte array of the
  // whole file is ever built.
  const parts: Blob[] = [];
  for (const piece of backupFilePieces(backup)) parts.push(new Blob([piece]));
  const url = URL.createObjectURL(new Blob(parts, { type: 'application/json' }));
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
