import { useMemo, useState } from 'react';
import { CheckCircle2, CreditCard } from 'lucide-react';
import { formatAriary, formatDateTime, formatPlainNumber, isPositiveAmount } from '../store';
import { creditPaidTotal, creditRemaining } from './creditAmounts';
import { debtCount, QuotedNote } from './DebtBadges';
import type { DebtSummary } from './DebtSummaryCard';
import { settlementPlan } from './settlement';
import { fullSettlementText, SettlementDialog, useSettlementDraft, useSettlementRun } from './SettlementFields';

const NBSP = '\u00a0';

interface SettlementPanelProps {
  /** The card's summary as it was when the panel was opened. */
  summary: DebtSummary;
  onClose: () => void;
}

/** Settles a contact's unpaid debts from the grouped summary, oldest first. */
export function SettlementPanel({ summary, onClose }: SettlementPanelProps) {
  const plan = useMemo(() => settlementPlan(summary.items), [summary]);
  // The head shows what the card shows: every debt still open, of both types.
  const openCount = useMemo(() => summary.items.filter((credit) => credit.status !== 'PAID').length, [summary]);
  const draft = useSettlementDraft(plan);
  const [withAccounting, setWithAccounting] = useState(true);
  const { running, run } = useSettlementRun(onClose);
  const { amount, partial, full } = draft;
  const title = `Règlement — ${summary.name}`;

  const head = (
    <div className="flex items-center gap-3 border-b border-slate-200 px-6 py-4">
      <span className="flex h-10 w-10 items-center justify-center rounded-xl bg-orange-100 text-orange-600" aria-hidden="true">
        <CreditCard size={20} />
      </span>
      <div className="min-w-0">
        <h3 className="truncate text-lg font-bold text-slate-800">{title}</h3>
        <p data-testid="settlement-head" className="text-sm text-slate-500">
          {`Total général dû :${NBSP}${formatAriary(summary.totalRemaining)}${NBSP}·${NBSP}${debtCount(openCount)} en cours`}
        </p>
      </div>
    </div>
  );

  const debts = (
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
              {isPositiveAmount(paid) && <span className="ml-1 text-xs text-emerald-600">{`(${formatAriary(paid)} déjà payé)`}</span>}
            </span>
          </li>
        );
      })}
    </ol>
  );

  const outcome = (
    <>
      {partial && (
        <div className="grid grid-cols-2 gap-3">
          <div className="rounded-xl bg-emerald-50 px-4 py-3">
            <p className="text-xs font-semibold text-emerald-700">Montant payé</p>
            <p className="font-mono text-lg font-bold text-emerald-700">{formatAriary(amount)}</p>
          </div>
          <div className="rounded-xl bg-red-50 px-4 py-3">
            <p className="text-xs font-semibold text-red-700">Reste à payer</p>
            <p className="font-mono text-lg font-bold text-red-700">{formatAriary(summary.totalRemaining - amount)}</p>
          </div>
        </div>
      )}
      {full && (
        <p className="flex items-center gap-2 rounded-xl bg-emerald-50 px-4 py-3 text-sm font-bold text-emerald-700">
          <CheckCircle2 size={18} aria-hidden="true" />
          {fullSettlementText(plan, 'Règlement total — toutes les dettes de ce client seront soldées')}
        </p>
      )}
    </>
  );

  return (
    <SettlementDialog
      title={title}
      width="max-w-2xl"
      head={head}
      debtsHeading="Dettes incluses dans ce règlement"
      debts={debts}
      form={{
        draft,
        plan,
        amountLabel: 'Montant versé maintenant (Ar)',
        amountPlaceholder: formatPlainNumber(plan.total),
        amountClassName:
          'w-full rounded-xl border border-orange-200/80 px-4 py-3 font-mono text-3xl font-bold text-orange-950 outline-none focus:border-orange-400 focus:ring-2 focus:ring-orange-100',
        outcome,
        withAccounting,
        onAccountingChange: setWithAccounting,
      }}
      confirm={{
        label: full ? '✓ Solder totalement' : 'Enregistrer paiement partiel',
        tone: full ? 'bg-emerald-600 hover:bg-emerald-700' : 'bg-orange-600 hover:bg-orange-700',
        disabled: !isPositiveAmount(amount) || running,
        onConfirm: () => void run(draft.request(summary.name, summary.items, withAccounting, 'credits-screen')),
      }}
      onClose={onClose}
    />
  );
}
