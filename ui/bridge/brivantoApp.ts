import { ACCEPTED_APP_CODES, APP_CODE, BACKUP_VERSION, backupFileName, type BackupFile } from '../backup/format/constants';
import { readBackupContent } from '../backup/format/backupReader';
import { backupFilePieces } from '../backup/format/backupText';
import { ownWords } from '../store/failures';
import type { DialogFilter } from './host/dialog';
import { isDesktopShell } from './shell';

type Absent<K extends string> = { [P in K]?: never };
type ResultKey = 'ok' | 'canceled' | 'filePath' | 'message' | 'backup';
/** One row of the result table: exactly its keys, every other key absent. */
type ResultRow<T extends { ok: boolean }> = T & Absent<Exclude<ResultKey, keyof T>>;

/** Answer of the file members; which keys are present depends on the case. */
export type BridgeFileResult =
  | ResultRow<{ ok: true; filePath: string; message: string }>
  | ResultRow<{ ok: true; filePath: string; backup: BackupFile }>
  | ResultRow<{ ok: true }>
  | ResultRow<{ ok: false; canceled: true; message: string }>
  | ResultRow<{ ok: false; message: string }>;

export interface BrivantoApp {
  platform: string;
  minimizeWindow(): Promise<void>;
  /** Answers whether the window is maximised afterwards. */
  toggleMaximizeWindow(): Promise<boolean>;
  closeWindow(): Promise<void>;
  saveBackupFile(backup: BackupFile): Promise<BridgeFileResult>;
  openBackupFile(): Promise<BridgeFileResult>;
  /** Erases every database and both key-value storages of the page. */
  resetAppData(): Promise<BridgeFileResult>;
}

const SHELL_PLATFORM = 'velorane-shell';
const SAVE_TITLE = 'Enregistrer la sauvegarde boutique cosmétique';
const OPEN_TITLE = 'Choisir une sauvegarde boutique cosmétique';
const BACKUP_FILTER: DialogFilter = {
  name: 'Sauvegarde boutique cosmétique',
  extensions: ['qvbackup.json', 'json'],
};

/**
 * Host failures reach us as texts and get the fixed message of their case, as do the engine's
 * errors, in English; only the page's own words (the reader's place of a fault, say) are precise
 * enough to show as they are.
 */
function failureMessage(failure: unknown, fallback: string): string {
  return ownWords(failure) ?? fallback;
}

/** The backup as written: identity and time set anew, keys where the caller had them. */
function stampedForWriting(backup: BackupFile): Record<string, unknown> {
  const copy: Record<string, unknown> = { ...backup };
  copy.appCode = APP_CODE;
  copy.backupVersion = BACKUP_VERSION;
  copy.exportedAt = new Date().toISOString();
  return copy;
}

function isAcceptableBackup(content: unknown): content is BackupFile {
  if (!content) return false;
  const { appCode, backupVersion, tables } = content as Record<string, unknown>;
  return (
    (ACCEPTED_APP_CODES as readonly unknown[]).includes(appCode) &&
    backupVersion === BACKUP_VERSION &&
    Boolean(tables)
  );
}

async function saveBackupFile(backup: BackupFile): Promise<BridgeFileResult> {
  try {
    const dialog = await import('./host/dialog');
    const path = await dialog.save({
      title: SAVE_TITLE,
      defaultPath: backupFileName(),
      filters: [BACKUP_FILTER],
    });
    if (typeof path !== 'string' || path === '') {
      return { ok: false, canceled: true, message: 'Sauvegarde annulée.' };
    }
    const fs = await import('./host/fs');
    // Made piece by piece as the host takes them: the file of a five-year shop is longer than
    // the longest text the page can make.
    await fs.writeTextFilePieces(path, backupFilePieces(stampedForWriting(backup)));
    return { ok: true, filePath: path, message: 'Sauvegarde enregistrée avec succès.' };
  } catch (failure) {
    console.error('Enregistrement de la sauvegarde impossible :', failure);
    return { ok: false, message: failureMessage(failure, 'Erreur pendant la sauvegarde.') };
  }
}

async function openBackupFile(): Promise<BridgeFileResult> {
  try {
    const dialog = await import('./host/dialog');
    const chosen = await dialog.open({ title: OPEN_TITLE, multiple: false, filters: [BACKUP_FILTER] });
    if (typeof chosen !== 'string' || chosen === '') {
      return { ok: false, canceled: true, message: 'Restauration annulée.' };
    }
    const fs = await import('./host/fs');
    const content = await readBackupContent(fs.readTextFilePieces(chosen));
    if (!isAcceptableBackup(content)) {
      return { ok: false, message: 'Fichier de sauvegarde invalide ou incompatible.' };
    }
    return { ok: true, filePath: chosen, backup: content };
  } catch (failure) {
    console.error('Lecture de la sauvegarde impossible :', failure);
    return { ok: false, message: failureMessage(failure, 'Impossible de lire la sauvegarde.') };
  }
}

/** Settles once the deletion is over, whether it succeeded, failed or is held by an open connection. */
function deleteDatabaseQuietly(name: string): Promise<void> {
  return new Promise((resolve) => {
    try {
      const request = indexedDB.deleteDatabase(name);
      request.onsuccess = () => resolve();
      request.onerror = () => resolve();
      request.onblocked = () => resolve();
    } catch (failure) {
      console.error(`Suppression de la base « ${name} » impossible :`, failure);
      resolve();
    }
  });
}

async function resetAppData(): Promise<BridgeFileResult> {
  try {
    const listed =
      typeof indexedDB !== 'undefined' && typeof indexedDB.databases === 'function'
        ? await indexedDB.databases()
        : [];
    const names = listed.map((info) => info.name).filter((name): name is string => Boolean(name));
    await Promise.all(names.map(deleteDatabaseQuietly));
    localStorage.clear();
    sessionStorage.clear();
    return { ok: true };
  } catch (failure) {
    console.error('Effacement des données impossible :', failure);
    return { ok: false, message: failureMessage(failure, 'Erreur reset') };
  }
}

function reportedPlatform(): string {
  const reported = typeof navigator === 'undefined' ? '' : navigator.platform;
  return reported || SHELL_PLATFORM;
}

export const brivantoApp: BrivantoApp = {
  platform: reportedPlatform(),
  async minimizeWindow() {
    const hostWindow = await import('./host/window');
    await hostWindow.minimize();
  },
  async toggleMaximizeWindow() {
    const hostWindow = await import('./host/window');
    await hostWindow.toggleMaximize();
    return hostWindow.isMaximized();
  },
  async closeWindow() {
    const hostWindow = await import('./host/window');
    await hostWindow.close();
  },
  saveBackupFile,
  openBackupFile,
  resetAppData,
};

/** Called once at start, before the first render; outside the shell there is no bridge. */
export function installBridge(): void {
  if (!isDesktopShell()) return;
  window.brivantoApp = brivantoApp;
}
