import { useMemo, useRef, useState } from 'react';
import { History, OctagonX, Play, RefreshCw } from 'lucide-react';
import { formatAriary, formatDateTime, joinClassNames, ShiftStatus, useTableRows, type Shift } from '../store';
import { closeShift, openShift, useOpenShift } from './shifts';

const HISTORY_LENGTH = 10;

/** Opening and closing the cash shift, with the last ten shifts. */
export function ShiftScreen() {
  const openShiftQuery = useOpenShift();
  const shifts = useTableRows('shifts').value;
  // The ten highest ids, newest first.
  const history = useMemo(() => (shifts ?? []).slice(-HISTORY_LENGTH).reverse(), [shifts]);
  const [amountText, setAmountText] = useState('0');
  // Questions are asynchronous inside the shell: ignore clicks while one action is under way.
  const busy = useRef(false);

  const run = async (action: () => Promise<void>) => {
    if (busy.current) return;
    busy.current = true;
    try {
      await action();
    } finally {
      busy.current = false;
    }
  };

  const open = () =>
    run(async () => {
      if ((await openShift(amountText)) === 'opened') setAmountText('0');
    });
  const close = (shift: Shift) =>
    run(async () => {
      if ((await closeShift(shift)) === 'closed') setAmountText('0');
    });

  const current = openShiftQuery.value;
  return (
    <div className="space-y-6">
      <header className="flex items-center justify-between gap-4">
        <div>
          <h2 className="text-2xl font-bold text-orange-950">Gestion de Recette</h2>
          <p className="text-sm text-orange-900/70">Ouverture et fermeture de session de vente</p>
        </div>
        <History size={36} className="text-orange-600" aria-hidden="true" />
      </header>

      <div className="grid grid-cols-1 gap-6 md:grid-cols-2">
        <StatusPanel current={current} amountText={amountText} onAmountChange={setAmountText} onOpen={open} onClose={close} />
        <HistoryPanel shifts={history} />
      </div>
    </div>
  );
}

interface StatusPanelProps {
  current: Shift | undefined;
  amountText: string;
  onAmountChange: (text: string) => void;
  onOpen: () => void;
  onClose: (shift: Shift) => void;
}

function StatusPanel({ current, amountText, onAmountChange, onOpen, onClose }: StatusPanelProps) {
  return (
    <section className="rounded-2xl border border-orange-200/80 bg-white p-6 shadow-sm">
      <h3 className="mb-5 flex items-center gap-2 text-lg font-bold text-orange-950">
        {current ? (
          <OctagonX size={22} className="text-red-600" aria-hidden="true" />
        ) : (
          <Play size={22} className="text-emerald-600" aria-hidden="true" />
        )}
        <span>
          {'Statut Actuel: '}
          <span className={current ? 'text-emerald-600' : 'text-red-600'}>{current ? 'OUVERT' : 'FERMÉ'}</span>
        </span>
      </h3>
      {current ? (
        <div className="space-y-5">
          <div className="space-y-2 rounded-xl border border-emerald-200 bg-emerald-50 p-4 text-emerald-900">
            <p>
              {'Ouvert depuis: '}
              <strong>{formatDateTime(current.openDate)}</strong>
            </p>
            <p>
              {'Fond de caisse initial: '}
              <strong>{formatAriary(current.openBalance)}</strong>
            </p>
          </div>
          <button
            type="button"
            onClick={() => onClose(current)}
            className="flex w-full items-center justify-center gap-2 rounded-xl bg-red-600 px-5 py-3 font-semibold text-white shadow-sm transition hover:bg-red-700"
          >
            <OctagonX size={18} aria-hidden="true" />
            Fermer la Recette
          </button>
        </div>
      ) : (
        <div className="space-y-5">
          <label className="block">
            <span className="mb-1.5 block text-sm font-semibold text-slate-600">Fond de caisse initial (Ar)</span>
            <input
              type="number"
              step="any"
              value={amountText}
              onChange={(event) => onAmountChange(event.target.value)}
              placeholder="0 Ar"
              className="w-full rounded-xl border border-orange-200/80 bg-white px-4 py-2.5 font-mono text-orange-950 outline-none transition focus:border-orange-400 focus:bg-white focus:ring-2 focus:ring-orange-100"
            />
          </label>
          <button
            type="button"
            onClick={onOpen}
            className="flex w-full items-center justify-center gap-2 rounded-xl bg-emerald-600 px-5 py-3 font-semibold text-white shadow-sm transition hover:bg-emerald-700"
          >
            <Play size={18} aria-hidden="true" />
            Ouvrir la Recette
          </button>
        </div>
      )}
    </section>
  );
}

function HistoryPanel({ shifts }: { shifts: readonly Shift[] }) {
  return (
    <section className="rounded-2xl border border-orange-200/80 bg-white p-6 shadow-sm">
      <h3 className="mb-5 flex items-center gap-2 text-lg font-bold text-orange-950">
        <RefreshCw size={20} className="text-slate-500" aria-hidden="true" />
        Historique Récent
      </h3>
      {shifts.length === 0 ? (
        <p className="py-8 text-center text-slate-400">Aucun historique disponible</p>
      ) : (
        <ul className="divide-y divide-orange-100">
          {shifts.map((shift) => (
            <li key={shift.id} data-testid="shift-row" className="flex items-center justify-between gap-4 py-3">
              <div>
                <p className="font-medium text-orange-950">{formatDateTime(shift.openDate)}</p>
                <p
                  className={joinClassNames(
                    'text-xs',
                    shift.status === ShiftStatus.OPEN ? 'font-semibold text-emerald-600' : 'text-slate-500',
                  )}
                >
                  {shift.status === ShiftStatus.OPEN
                    ? 'En cours'
                    : `Fermé le ${shift.closeDate ? formatDateTime(shift.closeDate) : '?'}`}
                </p>
              </div>
              <span className="font-mono font-semibold text-slate-700">{formatAriary(shift.openBalance)}</span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
