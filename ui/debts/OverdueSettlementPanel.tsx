import { useMemo } from 'react';
import { AlertTriangle } from 'lucide-react';
import { formatAriary, formatDateTime } from '../store';
import { creditRemaining } from './creditAmounts';
import type { OverdueGroup } from './overdueTypes';
import { settlementPlan } from './settlement';
import { fullSettlementText, SettlementDialog, useSettlementDraft, useSettlementRun } from './SettlementFields';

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
  const draft = useSettlementDraft(plan);
  const { running, run } = useSettlementRun(onClose);
  const { amountText, amount, partial, full } = draft;
  const title = `Règlement — ${group.contactName}`;

  const head = (
    <div className="flex items-center gap-3 border-b border-red-100 bg-red-50 px-6 py-4">
      <AlertTriangle size={24} className="shrink-0 text-red-600" aria-hidden="true" />
      <div className="min-w-0">
        <h3 className="truncate text-lg font-bold text-red-900">{title}</h3>
        {/* The banner's total: every overdue debt of the contact, of both types. */}
        <p data-testid="overdue-panel-total" className="text-sm text-red-800">
          {'Total restant dû : '}
          <span className="font-mono font-bold">{formatAriary(group.totalRemaining)}</span>
        </p>
      </div>
    </div>
  );

  const debts = (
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
  );

  const outcome = (
    <>
      {partial && (
        <p className="text-sm text-slate-600">
          {'Reste à payer après ce versement : '}
          <span className="font-mono font-bold text-red-700">{formatAriary(group.totalRemaining - amount)}</span>
        </p>
      )}
      {full && <p className="text-sm font-bold text-emerald-700">{`✓ ${fullSettlementText(plan, 'Règlement total — la dette sera entièrement soldée')}`}</p>}
    </>
  );

  return (
    <SettlementDialog
      title={title}
      width="max-w-xl"
      head={head}
      debtsHeading="Détail des dettes en cours"
      debts={debts}
      form={{
        draft,
        plan,
        amountLabel: 'Montant payé maintenant (Ar)',
        amountPlaceholder: 'Montant versé',
        amountClassName:
          'w-full rounded-xl border border-red-200 px-4 py-3 font-mono text-2xl font-bold text-red-950 outline-none focus:border-red-400 focus:ring-2 focus:ring-red-100',
        outcome,
        withAccounting,
        onAccountingChange,
      }}
      confirm={{
        label: full ? 'Solder totalement' : 'Enregistrer paiement partiel',
        tone: full ? 'bg-emerald-600 hover:bg-emerald-700' : 'bg-red-600 hover:bg-red-700',
        // A negative amount leaves the button active: the settlement refuses it with its message.
        disabled: amountText.trim() === '' || amount === 0 || running,
        onConfirm: () => void run(draft.request(group.contactName, group.credits, withAccounting, 'overdue-alerts')),
      }}
      onClose={onClose}
    />
  );
}
