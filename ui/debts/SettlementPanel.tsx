import { useMemo, useState } from 'react';
import { CheckCircle2, CreditCard } from 'lucide-react';
import { formatAriary, formatDateTime, formatPlainNumber, joinClassNames } from '../store';
import { creditPaidTotal, creditRemaining } from './creditAmounts';
import { debtCount, QuotedNote } from './DebtBadges';
import type { DebtSummary } from './DebtSummaryCard';
import { settlementAmount, settlementPlan } from './settlement';
import { AccountingChoice, NextDueDayField, ReasonField, useSettlementRun } from './SettlementFields';

const NBSP = '\u00a0';

interface SettlementPanelProps {
  /** The card's summary as it was when the panel was opened. */
  summary: DebtSummary;
  onClose: () => void;
}

/** Settles a contact's unpaid debts from the grouped summary, oldest first. */
export function SettlementPanel({ summary, onClose }: SettlementPanelProps) {
  const plan = useMemo(() => settlementPlan(summary.items), [summary]);
  const [amountText, setAmountText] = useState(() => formatPlainNumber(plan.total));
  const [nextDueDay, setNextDueDay] = useState('');
  const [reason, setReason] = useState('');
  const [withAccounting, setWithAccounting] = useState(true);
  const { running, run } = useSettlementRun(onClose);

  const amount = settlementAmount(amountText);
  const positive = amount > 0;
  const partial = positive && amount < plan.total;
  const full = positive && amount >= plan.total;

  const confirm = () =>
    void run({
      contactName: summary.name,
      credits: summary.items,
      amountText,
      // The day is asked for only while the payment is partial; a day left over from then is not used.
      nextDueDay: partial ? nextDueDay : '',
      reason,
      withAccounting,
      place: 'credits-screen',
    });

  return (
    <div className="overlay-backdrop">
      <div role="dialog" aria-modal="true" aria-label={`Règlement — ${summary.name}`} className="overlay-panel w-full max-w-2xl rounded-2xl bg-white shadow-2xl">
        <div className="flex items-center gap-3 border-b border-slate-200 px-6 py-4">
          <span className="flex h-10 w-10 items-center justify-center rounded-xl bg-orange-100 text-orange-600" aria-hidden="true">
            <CreditCard size={20} />
          </span>
          <div className="min-w-0">
            <h3 className="truncate text-lg font-bold text-slate-800">{`Règlement — ${summary.name}`}</h3>
            <p data-testid="settlement-head" className="text-sm text-slate-500">
              {`Total général dû :${NBSP}${formatAriary(plan.total)}${NBSP}·${NBSP}${debtCount(plan.credits.length)} en cours`}
            </p>
          </div>
        </div>
        <div className="space-y-4 px-6 py-5">
          <div className="rounded-xl border border-slate-200">
            <p className="border-b border-slate-200 bg-slate-50 px-4 py-2 text-xs font-bold uppercase tracking-wide text-slate-500">
              Dettes incluses dans ce règlement
            </p>
            <ol className="max-h-48 overflow-y-auto" data-testid="settlement-debts">
              {plan.credits.map((credit, index) => {
                const paid = creditPaidTotal(credit);
                return (
                  <li key={credit.id} className="flex items-center justify-between gap-4 border-b border-slate-100 px-4 py-2 text-sm last:border-b-0">
                    <span className="min-w-0 truncate text-slate-600">
                      <span className="mr-2 font-bold text-slate-400">{index + 1}</span>
                      <QuotedNote text={credit.description} empty="Sans description" />
                      <span className="ml-2 font-mono text-xs text-slate-400">{formatDateTime(credit.date)}</span>
                    </span>
                    <span className="shrink-0 text-right font-mono">
                      <span className="font-bold text-slate-800">{formatAriary(creditRemaining(credit))}</span>
                      {paid > 0 && <span className="ml-1 text-xs text-emerald-600">{`(${formatAriary(paid)} déjà payé)`}</span>}
                    </span>
                  </li>
                );
              })}
            </ol>
          </div>

          <label className="block">
            <span className="mb-1.5 block text-sm font-semibold text-slate-600">Montant versé maintenant (Ar)</span>
            <input
              type="number"
              step="any"
              min={1}
              max={plan.total}
              value={amountText}
              onChange={(event) => setAmountText(event.target.value)}
              placeholder={formatPlainNumber(plan.total)}
              className="w-full rounded-xl border border-orange-200/80 px-4 py-3 font-mono text-3xl font-bold text-orange-950 outline-none focus:border-orange-400 focus:ring-2 focus:ring-orange-100"
            />
          </label>
          {partial && (
            <div className="grid grid-cols-2 gap-3">
              <div className="rounded-xl bg-emerald-50 px-4 py-3">
                <p className="text-xs font-semibold text-emerald-700">Montant payé</p>
                <p className="font-mono text-lg font-bold text-emerald-700">{formatAriary(amount)}</p>
              </div>
              <div className="rounded-xl bg-red-50 px-4 py-3">
                <p className="text-xs font-semibold text-red-700">Reste à payer</p>
                <p className="font-mono text-lg font-bold text-red-700">{formatAriary(plan.total - amount)}</p>
              </div>
            </div>
          )}
          {full && (
            <p className="flex items-center gap-2 rounded-xl bg-emerald-50 px-4 py-3 text-sm font-bold text-emerald-700">
              <CheckCircle2 size={18} aria-hidden="true" />
              Règlement total — toutes les dettes de ce client seront soldées
            </p>
          )}

          <ReasonField value={reason} onChange={setReason} />
          {partial && <NextDueDayField value={nextDueDay} onChange={setNextDueDay} />}
          <AccountingChoice on={withAccounting} onChange={setWithAccounting} />
        </div>
        <div className="flex justify-end gap-3 border-t border-slate-200 px-6 py-4">
          <button type="button" onClick={onClose} className="rounded-xl bg-slate-100 px-5 py-2.5 font-semibold text-slate-700 transition hover:bg-slate-200">
            Annuler
          </button>
          <button
            type="button"
            disabled={!positive || running}
            onClick={confirm}
            className={joinClassNames(
              'rounded-xl px-5 py-2.5 font-bold text-white shadow-sm transition disabled:cursor-not-allowed disabled:opacity-50',
              amount >= plan.total ? 'bg-emerald-600 hover:bg-emerald-700' : 'bg-orange-600 hover:bg-orange-700',
            )}
          >
            {amount >= plan.total ? '✓ Solder totalement' : 'Enregistrer paiement partiel'}
          </button>
        </div>
      </div>
    </div>
  );
}
