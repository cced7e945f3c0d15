import { useRef, useState } from 'react';
import { AlertTriangle, Trash2 } from 'lucide-react';
import { useReloadHeld } from '../backup/reloadHold';
import { eraseAllData } from './eraseAllData';

/** Erasing every record and setting, behind two questions; the interface then reloads. */
export function ResetSection() {
  const [busy, setBusy] = useState(false);
  const held = useReloadHeld();
  // The questions are asynchronous inside the shell: one reset at a time.
  const asking = useRef(false);

  const onReset = async () => {
    if (asking.current) return;
    asking.current = true;
    try {
      // Busy stays set after a success: the interface reloads.
      const erased = await eraseAllData(() => setBusy(true));
      if (!erased) setBusy(false);
    } finally {
      asking.current = false;
    }
  };

  return (
    <section className="space-y-4 rounded-2xl border border-red-200 bg-white/70 p-6 shadow-sm">
      <div>
        <h3 className="text-lg font-bold text-red-800">Réinitialisation des données</h3>
        <p className="text-sm text-slate-600">Supprimer toutes les données saisies et remettre l'app à zéro</p>
      </div>
      <div className="flex gap-3 rounded-xl border border-red-200 bg-red-50 p-4 text-sm text-red-900">
        <AlertTriangle size={20} className="mt-0.5 shrink-0 text-red-600" aria-hidden="true" />
        <div>
          <p className="font-bold">Action irréversible</p>
          <p>
            Absolument <strong>toutes les données seront supprimées</strong> : ventes, produits cosmétiques, stocks,
            contacts, dettes, recettes, comptes utilisateurs <strong>et configuration de la boutique cosmétique</strong>.
            L'app redeviendra exactement comme lors de sa première installation.
          </p>
        </div>
      </div>
      <button
        type="button"
        disabled={busy || held}
        onClick={() => void onReset()}
        className="flex items-center gap-2 rounded-xl bg-red-600 px-5 py-2.5 font-semibold text-white shadow-sm transition hover:bg-red-700 disabled:cursor-not-allowed disabled:opacity-50"
      >
        <Trash2 size={18} aria-hidden="true" />
        {busy ? 'Réinitialisation...' : 'Réinitialiser toutes les données'}
      </button>
    </section>
  );
}
