import { useRef, useState, type ChangeEvent } from 'react';
import { DatabaseBackup, Download, Info, Upload } from 'lucide-react';
import { askConfirmation } from '../bridge/messages';
import { createBackup, errorMessage, restoreParsedBackup } from './backupActions';
import { blobPieces, readBackupContent } from './format/backupReader';
import { useReloadHeld } from './reloadHold';

const BUTTON_CLASS =
  'flex flex-1 items-center justify-center gap-2 rounded-xl px-5 py-3 font-semibold shadow-sm transition disabled:cursor-not-allowed disabled:opacity-50';

/** Creating a backup file of all data, and restoring one in place of the current data. */
export function BackupPanel() {
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState('');
  const held = useReloadHeld();
  // State lands after the next render: the ref stops a second press in the same instant.
  const running = useRef(false);
  const chooser = useRef<HTMLInputElement>(null);

  const begin = (): boolean => {
    if (running.current || held) return false;
    running.current = true;
    setBusy(true);
    setMessage('');
    return true;
  };
  const end = () => {
    running.current = false;
    setBusy(false);
  };

  const onCreate = async () => {
    if (!(await askConfirmation('Voulez-vous créer une sauvegarde complète des données de l’application ?'))) return;
    if (!begin()) return;
    try {
      setMessage(await createBackup());
    } catch (error) {
      console.error('Sauvegarde impossible :', error);
      setMessage(errorMessage(error, 'Erreur pendant la sauvegarde.'));
    } finally {
      end();
    }
  };

  /** Restores parsed content after the question; true once the data is replaced. */
  const restoreContent = async (content: unknown): Promise<boolean> => {
    const outcome = await restoreParsedBackup(content);
    if (outcome === undefined) return false;
    setMessage(outcome);
    return true;
  };

  // After a successful restore the panel stays busy until the reload.
  const onRestore = async () => {
    if (!begin()) return;
    const bridge = window.brivantoApp;
    if (typeof bridge?.openBackupFile !== 'function') {
      chooser.current?.click();
      end();
      return;
    }
    let restored = false;
    try {
      const result = await bridge.openBackupFile();
      if (result.ok) restored = await restoreContent(result.backup);
      else if (result.canceled) setMessage(result.message || 'Restauration annulée.');
      else throw new Error(result.message || 'Lecture de sauvegarde impossible.');
    } catch (error) {
      console.error('Restauration impossible :', error);
      setMessage(errorMessage(error, 'Erreur pendant la restauration.'));
    } finally {
      if (!restored) end();
    }
  };

  const onFileChosen = async (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    const file = input.files?.[0];
    if (!file || !begin()) return;
    let restored = false;
    try {
      restored = await restoreContent(await readBackupContent(blobPieces(file)));
    } catch (error) {
      console.error('Restauration impossible :', error);
      setMessage(errorMessage(error, 'Fichier de sauvegarde invalide.'));
    } finally {
      if (!restored) end();
      // The same file can then be chosen again.
      input.value = '';
    }
  };

  const disabled = busy || held;
  return (
    <section className="space-y-4 rounded-2xl border border-orange-200/80 bg-white/70 p-6 shadow-sm">
      <div className="flex items-start gap-3">
        <DatabaseBackup size={28} className="mt-0.5 shrink-0 text-orange-600" aria-hidden="true" />
        <div>
          <h3 className="text-lg font-bold text-orange-950">Sauvegarde et restauration</h3>
          <p className="text-sm text-slate-600">
            Sauvegarde complète des produits cosmétiques, stock, ventes, dettes, contacts, recettes, configuration et
            utilisateurs hors ligne.
          </p>
        </div>
      </div>
      <p className="flex items-center gap-2 rounded-xl border border-amber-200 bg-amber-50 px-4 py-2.5 text-sm text-amber-900">
        <Info size={16} className="shrink-0" aria-hidden="true" />
        La restauration remplace les données actuelles par celles du fichier choisi.
      </p>
      <div className="flex flex-col gap-3 sm:flex-row">
        <button
          type="button"
          disabled={disabled}
          onClick={() => void onCreate()}
          className={`${BUTTON_CLASS} bg-orange-600 text-white hover:bg-orange-700`}
        >
          <Download size={18} aria-hidden="true" />
          Créer une sauvegarde
        </button>
        <button
          type="button"
          disabled={disabled}
          onClick={() => void onRestore()}
          className={`${BUTTON_CLASS} border border-orange-300 bg-white text-orange-900 hover:bg-orange-50`}
        >
          <Upload size={18} aria-hidden="true" />
          Restaurer une sauvegarde
        </button>
      </div>
      <input
        ref={chooser}
        type="file"
        accept=".json,.qvbackup.json,application/json"
        className="hidden"
        data-testid="backup-file-chooser"
        onChange={(event) => void onFileChosen(event)}
      />
      {message !== '' && (
        <p role="status" className="rounded-xl bg-slate-100 px-4 py-2.5 text-sm font-medium text-slate-700">
          {message}
        </p>
      )}
    </section>
  );
}
