// The backup file's format, shared by the backup, the restore and the bridge's file members: it
// imports from neither, so the bridge and the backup both depend on it and not on each other.
import { todayIsoDate } from '../../store/formatters';
import { TABLE_NAMES } from '../../store/tables';

export const APP_CODE = 'VELORANE';

/** Files written by the earlier name of the program carry "QUIRELMA" and stay restorable. */
export const ACCEPTED_APP_CODES = ['VELORANE', 'QUIRELMA'] as const;

export const BACKUP_VERSION = 1;

/** Order of export, of the keys of `tables`, and of clearing and refilling on restore. */
export const BACKUP_TABLES = TABLE_NAMES;

export type BackupTableName = (typeof BACKUP_TABLES)[number];

export const BACKUP_FILE_STEM = 'BOUTIQUE_COSMETIQUE';
export const BACKUP_FILE_SUFFIX = '.qvbackup.json';

/** A record as it stands in the file: its stored fields by name, dates as ISO texts. */
export type BackupRecord = Record<string, unknown>;

export interface BackupFile {
  appCode: string;
  backupVersion: number;
  /** ISO 8601 in UTC with milliseconds. */
  exportedAt: string;
  tables: Record<BackupTableName, BackupRecord[]>;
}

/** A text safe as the start of a file name: ASCII letters, digits, "_" and "-" only. */
export function sanitizeFileStem(value: unknown): string {
  const stem = String(value ?? '')
    .replace(/[^A-Za-z0-9_-]+/g, '_')
    .replace(/^_+|_+$/g, '');
  return stem === '' ? APP_CODE : stem;
}

/** The name proposed for a backup written today (the UTC day), by the save dialog or the download. */
export function backupFileName(): string {
  return `${sanitizeFileStem(BACKUP_FILE_STEM)}_sauvegarde_${todayIsoDate()}${BACKUP_FILE_SUFFIX}`;
}
