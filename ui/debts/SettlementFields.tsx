import { useRef, useState } from 'react';
import { formCaptionClass, formFieldClass } from '../forms/LabelledField';
import { joinClassNames } from '../store';
import { settleDebts, type SettlementOutcome, type SettlementRequest } from './settlement';

// The parts that the debts screen's panel and the overdue banners' panel share.

export function ReasonField({ value, onChange }: { value: string; onChange: (value: string) => void }) {
  return (
    <label className="block">
      <span className={formCaptionClass}>Motif du paiement</span>
      <textarea
        rows={2}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        placeholder="Ex : acompte client, règlement partiel, avance, solde facture..."
        className={joinClassNames(formFieldClass, 'resize-none')}
      />
    </label>
  );
}

export function NextDueDayField({ value, onChange }: { value: string; onChange: (value: string) => void }) {
  return (
    <label className="block">
      <span className={formCaptionClass}>Date prévue du prochain règlement</span>
      <input type="date" value={value} onChange={(event) => onChange(event.target.value)} className={formFieldClass} />
    </label>
  );
}

const CHOICES = [
  { on: true, title: 'Ajouter à la comptabilité', line: 'Entrée recette créée.' },
  { on: false, title: 'Externe seulement', line: 'Solde contact mis à jour.' },
] as const;

/** On: the payment also goes into the journal of the open shift; off: only debts and balance. */
export function AccountingChoice({ on, onChange }: { on: boolean; onChange: (on: boolean) => void }) {
  return (
    <div className="grid grid-cols-2 gap-3" role="radiogroup" aria-label="Impact comptable">
      {CHOICES.map((choice) => (
        <button
          key={choice.title}
          type="button"
          role="radio"
          aria-checked={on === choice.on}
          onClick={() => onChange(choice.on)}
          className={joinClassNames(
            'rounded-xl border-2 px-4 py-3 text-left transition',
            on === choice.on ? 'border-orange-500 bg-orange-50 text-orange-900' : 'border-slate-200 bg-white text-slate-500 hover:border-slate-300',
          )}
        >
          <span className="block text-sm font-bold">{choice.title}</span>
          <span className="block text-xs">{choice.line}</span>
        </button>
      ))}
    </div>
  );
}

/**
 * Runs a settlement from a panel, one at a time: the confirm button is inactive while it writes,
 * and a second press in the same instant (before the button has been drawn inactive) is ignored.
 */
export function useSettlementRun(onSettled: () => void) {
  const [running, setRunning] = useState(false);
  const runningRef = useRef(false);
  const run = async (request: SettlementRequest): Promise<SettlementOutcome | undefined> => {
    if (runningRef.current) return undefined;
    runningRef.current = true;
    setRunning(true);
    try {
      const outcome = await settleDebts(request);
      if (outcome === 'settled') onSettled();
      return outcome;
    } finally {
      runningRef.current = false;
      setRunning(false);
    }
  };
  return { running, run };
}
