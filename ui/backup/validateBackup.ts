import { ACCEPTED_APP_CODES, APP_CODE, BACKUP_TABLES, BACKUP_VERSION, type BackupFile } from './format/constants';
import { isUnset } from './values';

export const INVALID_BACKUP_MESSAGE = 'Ce fichier n’est pas une sauvegarde boutique cosmétique valide.';

/**
 * The parsed content of a file as this program's own backup: "QUIRELMA" files are taken as
 * "VELORANE" ones, each table is the file's list of that name or an empty one, and members of
 * `tables` with other names are left behind. Refuses anything whose code, version (the number
 * 1, not the text) or `tables` does not fit.
 */
export function validateBackup(content: unknown): BackupFile {
  if (isUnset(content)) throw new Error(INVALID_BACKUP_MESSAGE);
  const { appCode, backupVersion, exportedAt, tables } = Object(content) as Record<string, unknown>;
  const accepted =
    (ACCEPTED_APP_CODES as readonly unknown[]).includes(appCode) && backupVersion === BACKUP_VERSION && !isUnset(tables);
  if (!accepted) throw new Error(INVALID_BACKUP_MESSAGE);
  const given = Object(tables) as Record<string, unknown>;
  const backup: Partial<BackupFile> = { appCode: APP_CODE, backupVersion: BACKUP_VERSION };
  if (exportedAt !== undefined) backup.exportedAt = exportedAt as string;
  backup.tables = Object.fromEntries(
    BACKUP_TABLES.map((name) => {
      const rows = Object.hasOwn(given, name) ? given[name] : undefined;
      return [name, Array.isArray(rows) ? rows : []];
    }),
  ) as BackupFile['tables'];
  return backup as BackupFile;
}
