import { useRef, useState, type ReactNode } from 'react';
import { formCaptionClass, formFieldClass } from '../forms/LabelledField';
import { coversAmount, CreditType, formatAriary, formatPlainNumber, isPositiveAmount, joinClassNames, type Credit } from '../store';
import {
  settleDebts,
  settlementAmount,
  type SettlementOutcome,
  type SettlementPlace,
  type SettlementPlan,
  type SettlementRequest,
} from './settlement';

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

/** The panel's typed fields, and what the amount means against what the payment can reach. */
export interface SettlementDraft {
  amountText: string;
  setAmountText: (text: string) => void;
  nextDueDay: string;
  setNextDueDay: (day: string) => void;
  reason: string;
  setReason: (reason: string) => void;
  /** The amount text read as a number (0 when empty). */
  amount: number;
  /** More than nothing and short of what the payment can reach. */
  partial: boolean;
  /** More than nothing and covering what the payment can reach. */
  full: boolean;
  request: (contactName: string, credits: readonly Credit[], withAccounting: boolean, place: SettlementPlace) => SettlementRequest;
}

/** The fields of a panel opened on `plan`: the amount starts at what the payment can reach. */
export function useSettlementDraft(plan: SettlementPlan): SettlementDraft {
  const [amountText, setAmountText] = useState(() => formatPlainNumber(plan.total));
  const [nextDueDay, setNextDueDay] = useState('');
  const [reason, setReason] = useState('');
  const amount = settlementAmount(amountText);
  const positive = isPositiveAmount(amount);
  const partial = positive && !coversAmount(amount, plan.total);
  const full = positive && coversAmount(amount, plan.total);
  const request = (contactName: string, credits: readonly Credit[], withAccounting: boolean, place: SettlementPlace) => ({
    contactName,
    credits,
    amountText,
    // The day is asked for only while the payment is partial; a day left over from then is not used.
    nextDueDay: partial ? nextDueDay : '',
    reason,
    withAccounting,
    place,
  });
  return { amountText, setAmountText, nextDueDay, setNextDueDay, reason, setReason, amount, partial, full, request };
}

const TYPE_DEBTS: Record<CreditType, string> = {
  [CreditType.CUSTOMER_CREDIT]: 'dettes client',
  [CreditType.SUPPLIER_CREDIT]: 'dettes fournisseur',
};

const otherType = (type: CreditType) =>
  type === CreditType.CUSTOMER_CREDIT ? CreditType.SUPPLIER_CREDIT : CreditType.CUSTOMER_CREDIT;

/** Whether the payment leaves debts of the other type aside: a contact who owes us and is owed by us. */
export const leavesOtherType = (plan: SettlementPlan): boolean => plan.type !== undefined && isPositiveAmount(plan.otherTotal);

/**
 * A payment settles one type of debt at a time: for a contact with both, the panel says which
 * part of the total it reaches and what is left for later.
 */
export function SplitNotice({ plan }: { plan: SettlementPlan }) {
  if (!leavesOtherType(plan) || plan.type === undefined) return null;
  return (
    <p data-testid="settlement-split" className="rounded-xl bg-amber-50 px-4 py-3 text-sm text-amber-800">
      {`Ce règlement porte sur les ${TYPE_DEBTS[plan.type]} (${formatAriary(plan.total)}) ; les ${TYPE_DEBTS[otherType(plan.type)]} (${formatAriary(plan.otherTotal)}) se règlent à part.`}
    </p>
  );
}

/** The line of a payment that covers what it can reach; `whole` when that is every debt of the panel. */
export function fullSettlementText(plan: SettlementPlan, whole: string): string {
  if (!leavesOtherType(plan) || plan.type === undefined) return whole;
  return `Règlement total des ${TYPE_DEBTS[plan.type]} — les ${TYPE_DEBTS[otherType(plan.type)]} restent à régler`;
}

interface SettlementFormBodyProps {
  draft: SettlementDraft;
  plan: SettlementPlan;
  amountLabel: string;
  amountPlaceholder: string;
  amountClassName: string;
  /** Under the amount: what a partial payment leaves, or the line of a full one. */
  outcome: ReactNode;
  withAccounting: boolean;
  onAccountingChange: (on: boolean) => void;
}

/** The amount, what it leads to, the reason, the next due day of a partial payment and the accounting choice. */
function SettlementFormBody({
  draft,
  plan,
  amountLabel,
  amountPlaceholder,
  amountClassName,
  outcome,
  withAccounting,
  onAccountingChange,
}: SettlementFormBodyProps) {
  return (
    <>
      <SplitNotice plan={plan} />
      <label className="block">
        <span className="mb-1.5 block text-sm font-semibold text-slate-600">{amountLabel}</span>
        <input
          type="number"
          step="any"
          min={1}
          max={plan.total}
          value={draft.amountText}
          onChange={(event) => draft.setAmountText(event.target.value)}
          placeholder={amountPlaceholder}
          className={amountClassName}
        />
      </label>
      {outcome}
      <ReasonField value={draft.reason} onChange={draft.setReason} />
      {draft.partial && <NextDueDayField value={draft.nextDueDay} onChange={draft.setNextDueDay} />}
      <AccountingChoice on={withAccounting} onChange={onAccountingChange} />
    </>
  );
}

interface SettlementConfirm {
  label: string;
  /** The confirm button's colour classes. */
  tone: string;
  disabled: boolean;
  onConfirm: () => void;
}

interface SettlementDialogProps {
  /** «Règlement — <name>», the dialog's name. */
  title: string;
  /** The dialog's width class. */
  width: string;
  /** The head: the title and the total due. */
  head: ReactNode;
  /** The heading of the box of debts, and its list. */
  debtsHeading: string;
  debts: ReactNode;
  form: SettlementFormBodyProps;
  confirm: SettlementConfirm;
  onClose: () => void;
}

/** A settlement panel over the window: its head, its debts, the shared form and the two buttons. */
export function SettlementDialog({ title, width, head, debtsHeading, debts, form, confirm, onClose }: SettlementDialogProps) {
  return (
    <div className="overlay-backdrop">
      <div role="dialog" aria-modal="true" aria-label={title} className={joinClassNames('overlay-panel w-full rounded-2xl bg-white shadow-2xl', width)}>
        {head}
        <div className="space-y-4 px-6 py-5">
          <div className="rounded-xl border border-slate-200">
            <p className="border-b border-slate-200 bg-slate-50 px-4 py-2 text-xs font-bold uppercase tracking-wide text-slate-500">
              {debtsHeading}
            </p>
            {debts}
          </div>
          <SettlementFormBody {...form} />
        </div>
        <div className="flex justify-end gap-3 border-t border-slate-200 px-6 py-4">
          <button type="button" onClick={onClose} className="rounded-xl bg-slate-100 px-5 py-2.5 font-semibold text-slate-700 transition hover:bg-slate-200">
            Annuler
          </button>
          <button
            type="button"
            disabled={confirm.disabled}
            onClick={confirm.onConfirm}
            className={joinClassNames(
              'rounded-xl px-5 py-2.5 font-bold text-white shadow-sm transition disabled:cursor-not-allowed disabled:opacity-50',
              confirm.tone,
            )}
          >
            {confirm.label}
          </button>
        </div>
      </div>
    </div>
  );
}
