export * from './constants';
export { exportBackup, downloadBackup, serializeBackup } from './exportBackup';
export { validateBackup, INVALID_BACKUP_MESSAGE } from './validateBackup';
export { reviveDate, reviveDates, BACKUP_DATE_FIELDS } from './reviveDates';
export { sanitizeRows } from './sanitizeRows';
export { restoreBackup } from './restoreBackup';
export { resetDatabase } from './resetDatabase';
export { BackupPanel } from './BackupPanel';
