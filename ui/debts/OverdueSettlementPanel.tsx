import { useMemo, useState } from 'react';
import { AlertTriangle } from 'lucide-react';
import { formatAriary, formatDateTime, formatPlainNumber, joinClassNames } from '../store';
import { creditRemaining } from './creditAmounts';
import type { OverdueGroup } from './OverdueDebtAlerts';
import { settlementAmount, settlementPlan } from './settlement';
import { AccountingChoice, NextDueDayField, ReasonField, useSettlementRun } from './SettlementFields';

interface OverdueSettlementPanelProps {
  /** The group as its banner showed it when the panel was opened. */
  group: OverdueGroup;
  withAccounting: boolean;
  onAccountingChange: (on: boolean) => void;
  onClose: () => void;
}

/** Settles a contact's overdue debts only, from its banner. */
export function OverdueSettlementPanel({ group, withAccounting, onAccountingChange, onClose }: OverdueSettlementPanelProps) {
  const plan = useMemo(() => settlementPlan(group.credits), [group]);
  // The debts the payment can reach, listed in the group's order (not the order of payment).
  const listed = useMemo(() => group.credits.filter((credit) => plan.credits.includes(credit)), [group, plan]);
  const [amountText, setAmountText] = useState(() => formatPlainNumber(plan.total));
  const [nextDueDay, setNextDueDay] = useState('');
  const [reason, setReason] = useState('');
  const { running, run } = useSettlementRun(onClose);

  const amount = settlementAmount(amountText);
  const partial = amount > 0 && amount < plan.total;
  const full = amount >= plan.total;

  const confirm = () =>
    void run({
      contactName: group.contactName,
      credits: group.credits,
      amountText,
      nextDueDay: partial ? nextDueDay : '',
      reason,
      withAccounting,
      place: 'overdue-alerts',
    });

  return (
    <div className="overlay-backdrop">
      <div
        role="dialog"
        aria-modal="true"
        aria-label={`Règlement — ${group.contactName}`}
        className="overlay-panel w-full max-w-xl rounded-2xl bg-white shadow-2xl"
      >
        <div className="flex items-center gap-3 border-b border-red-100 bg-red-50 px-6 py-4">
          <AlertTriangle size={24} className="shrink-0 text-red-600" aria-hidden="true" />
          <div className="min-w-0">
            <h3 className="truncate text-lg font-bold text-red-900">{`Règlement — ${group.contactName}`}</h3>
            <p data-testid="overdue-panel-total" className="text-sm text-red-800">
              {'Total restant dû : '}
              <span className="font-mono font-bold">{formatAriary(plan.total)}</span>
            </p>
          </div>
        </div>
        <div className="space-y-4 px-6 py-5">
          <div className="rounded-xl border border-slate-200">
            <p className="border-b border-slate-200 bg-slate-50 px-4 py-2 text-xs font-bold uppercase tracking-wide text-slate-500">
              Détail des dettes en cours
            </p>
            <ul className="max-h-48 overflow-y-auto">
              {listed.map((credit) => {
                const history = Array.isArray(credit.paymentHistory) ? credit.paymentHistory : [];
                const last = history[history.length - 1];
                return (
                  <li key={credit.id} className="flex items-start justify-between gap-4 border-b border-slate-100 px-4 py-2 text-sm last:border-b-0">
                    <span className="min-w-0 truncate italic text-slate-600">{credit.description || 'Sans description'}</span>
                    <span className="shrink-0 text-right">
                      <span className="block font-mono font-bold text-slate-800">{formatAriary(creditRemaining(credit))}</span>
                      {last && (
                        <span className="block text-xs text-slate-500">
                          {`Dernier paiement : ${formatAriary(last.amount)} le ${formatDateTime(last.paymentDate)}${last.reason ? ` — Motif : ${last.reason}` : ''}`}
                        </span>
                      )}
                    </span>
                  </li>
                );
              })}
            </ul>
          </div>

          <label className="block">
            <span className="mb-1.5 block text-sm font-semibold text-slate-600">Montant payé maintenant (Ar)</span>
            <input
              type="number"
              step="any"
              min={1}
              max={plan.total}
              value={amountText}
              onChange={(event) => setAmountText(event.target.value)}
              placeholder="Montant versé"
              className="w-full rounded-xl border border-red-200 px-4 py-3 font-mono text-2xl font-bold text-red-950 outline-none focus:border-red-400 focus:ring-2 focus:ring-red-100"
            />
          </label>
          {partial && (
            <p className="text-sm text-slate-600">
              {'Reste à payer après ce versement : '}
              <span className="font-mono font-bold text-red-700">{formatAriary(plan.total - amount)}</span>
            </p>
          )}
          {full && <p className="text-sm font-bold text-emerald-700">✓ Règlement total — la dette sera entièrement soldée</p>}

          <ReasonField value={reason} onChange={setReason} />
          {partial && <NextDueDayField value={nextDueDay} onChange={setNextDueDay} />}
          <AccountingChoice on={withAccounting} onChange={onAccountingChange} />
        </div>
        <div className="flex justify-end gap-3 border-t border-slate-200 px-6 py-4">
          <button type="button" onClick={onClose} className="rounded-xl bg-slate-100 px-5 py-2.5 font-semibold text-slate-700 transition hover:bg-slate-200">
            Annuler
          </button>
          <button
            type="button"
            disabled={amountText.trim() === '' || amount === 0 || running}
            onClick={confirm}
            className={joinClassNames(
              'rounded-xl px-5 py-2.5 font-bold text-white shadow-sm transition disabled:cursor-not-allowed disabled:opacity-50',
              full ? 'bg-emerald-600 hover:bg-emerald-700' : 'bg-red-600 hover:bg-red-700',
            )}
          >
            {full ? 'Solder totalement' : 'Enregistrer paiement partiel'}
          </button>
        </div>
      </div>
    </div>
  );
}
