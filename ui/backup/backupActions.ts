import { askConfirmation } from '../bridge/messages';
import { db, isStoreError, ownWords, storeFailureText, type ShopDatabase } from '../store';
import { reloadApplication } from '../bridge/shell';
import { backupDateText } from './backupDate';
import { downloadBackup, exportBackup } from './exportBackup';
import { holdUntilReload } from './reloadHold';
import { prepareRestore, writeRestore } from './restoreBackup';

export const RELOAD_DELAY_MS = 900;
export const RESTORED_MESSAGE = 'Restauration terminée. L’application va se recharger.';

/**
 * The panel's words for a failure: the reader's and the validator's own refusals as they are, the
 * store's French words for a failed read or write, `fallback` for any other failure (the engine's
 * English words for a text that is no JSON, say) or one that says nothing.
 */
export function errorMessage(error: unknown, fallback: string): string {
  return ownWords(error) ?? (isStoreError(error) ? storeFailureText(error) : fallback);
}

/**
 * Writes a backup of every table: through the shell's save dialog when the bridge offers it,
 * as a browser download otherwise. Answers the panel's message; a failure is thrown.
 */
export async function createBackup(database: ShopDatabase = db): Promise<string> {
  const backup = await exportBackup(database);
  const bridge = typeof window === 'undefined' ? undefined : window.brivantoApp;
  if (typeof bridge?.saveBackupFile !== 'function') {
    downloadBackup(backup);
    return 'Sauvegarde téléchargée avec succès.';
  }
  const result = await bridge.saveBackupFile(backup);
  if (result.ok) {
    return `Sauvegarde enregistrée avec succès${result.filePath ? ` : ${result.filePath}` : ''}.`;
  }
  if (result.canceled) return result.message || 'Sauvegarde annulée.';
  throw new Error(result.message || 'Sauvegarde impossible.');
}

/**
 * Restores parsed file content once the user has agreed: validates and cleans it first (a
 * refusal is thrown and nothing is asked), names the backup's date in the question, replaces
 * the data, holds every action and reloads the interface shortly after. Answers the panel's
 * message, or undefined when the user said no.
 */
export async function restoreParsedBackup(
  content: unknown,
  database: ShopDatabase = db,
): Promise<string | undefined> {
  const prepared = prepareRestore(content);
  const { backup } = prepared;
  const question =
    `Restaurer la sauvegarde du ${backupDateText(backup.exportedAt)} ?\n\n` +
    'Attention : les données actuelles seront remplacées par celles de cette sauvegarde.';
  if (!(await askConfirmation(question))) return undefined;
  await writeRestore(prepared, database);
  holdUntilReload();
  setTimeout(() => reloadApplication('restored'), RELOAD_DELAY_MS);
  return RESTORED_MESSAGE;
}
