import { memo } from 'react';
import { CheckCircle2, Clock, User } from 'lucide-react';
import { CreditType, formatAriary, formatDateTime, isPositiveAmount, joinClassNames, type Credit } from '../store';
import { creditPaidTotal, creditRemaining } from './creditAmounts';
import { debtCount, QuotedNote, StatusBadge } from './DebtBadges';
import { initialAmount, isDue, type ContactDebtSummary } from './debtLists';

type StoredCredit = Credit & { id: number };
export type DebtSummary = ContactDebtSummary<StoredCredit>;

// Fixed heights, so that the list of cards can be windowed: the height of a card follows from
// the number of its debts alone. Texts are cut to their line rather than allowed to wrap.
const HEAD_HEIGHT = 148;
const TABLE_HEAD_HEIGHT = 36;
const ITEM_HEIGHT = 60;
const TOTAL_HEIGHT = 44;
const CARD_FRAME = 2 + 12;
const CARD_GAP = 16;

export function summaryCardHeight(summary: DebtSummary): number {
  const rows = summary.items.length;
  return HEAD_HEIGHT + TABLE_HEAD_HEIGHT + rows * ITEM_HEIGHT + (rows > 1 ? TOTAL_HEIGHT : 0) + CARD_FRAME + CARD_GAP;
}

const CELL = 'px-3 truncate';

function NextPayment({ credit, now }: { credit: StoredCredit; now: Date }) {
  const history = Array.isArray(credit.paymentHistory) ? credit.paymentHistory : [];
  const next = history[history.length - 1]?.nextDueDate;
  const badge = 'inline-flex items-center gap-1 rounded-full px-2 py-0.5 font-mono text-[11px] font-bold';
  if (next) {
    const late = isDue(next, now);
    return (
      <span data-late={late || undefined} className={joinClassNames(badge, late ? 'animate-pulse bg-red-100 text-red-700' : 'bg-amber-100 text-amber-700')}>
        <Clock size={11} aria-hidden="true" />
        {formatDateTime(next)}
      </span>
    );
  }
  if (credit.dueDate && credit.status !== 'PAID') {
    const late = isDue(credit.dueDate, now);
    return (
      <span data-late={late || undefined} className={joinClassNames(badge, late ? 'bg-red-100 text-red-700' : 'bg-slate-100 text-slate-500')}>
        <Clock size={11} aria-hidden="true" />
        {formatDateTime(credit.dueDate)}
      </span>
    );
  }
  return <span className="text-slate-400">—</span>;
}

function ItemRow({ credit, now }: { credit: StoredCredit; now: Date }) {
  const paid = creditPaidTotal(credit);
  const remaining = creditRemaining(credit);
  const history = Array.isArray(credit.paymentHistory) ? credit.paymentHistory : [];
  const last = history[history.length - 1];
  return (
    <tr data-testid="summary-item" style={{ height: ITEM_HEIGHT }} className="border-t border-orange-100 text-sm">
      <td className={joinClassNames(CELL, 'font-mono text-xs text-slate-600')}>{formatDateTime(credit.date)}</td>
      <td className={joinClassNames(CELL, 'text-slate-600')} title={credit.description || undefined}>
        <QuotedNote text={credit.description} empty="—" />
      </td>
      <td className={joinClassNames(CELL, 'text-right font-mono text-slate-700')}>{formatAriary(initialAmount(credit))}</td>
      <td className={joinClassNames(CELL, 'text-right')}>
        {isPositiveAmount(paid) ? (
          <div className="leading-4">
            <div className="font-mono font-bold text-emerald-600">{formatAriary(paid)}</div>
            <div className="truncate text-[11px] text-slate-500">le {formatDateTime(last?.paymentDate)}</div>
            {last?.reason && (
              <div className="truncate text-[11px] italic text-slate-500" title={last.reason}>
                Motif : {last.reason}
              </div>
            )}
          </div>
        ) : (
          <span className="text-slate-400">—</span>
        )}
      </td>
      <td className={joinClassNames(CELL, 'text-right font-mono font-bold', isPositiveAmount(remaining) ? 'text-red-600' : 'text-emerald-600')}>
        {formatAriary(remaining)}
      </td>
      <td className={CELL}>
        <NextPayment credit={credit} now={now} />
      </td>
      <td className={CELL}>
        <StatusBadge status={credit.status} />
      </td>
    </tr>
  );
}

interface DebtSummaryCardProps {
  summary: DebtSummary;
  now: Date;
  onSettle: (summary: DebtSummary) => void;
}

function Figure({ label, value, tone }: { label: string; value: number; tone: string }) {
  return (
    <div className="flex items-baseline justify-end gap-2 text-sm">
      <span className="text-slate-500">{label}</span>
      <span className={joinClassNames('font-mono font-bold', tone)}>{formatAriary(value)}</span>
    </div>
  );
}

function DebtSummaryCardView({ summary, now, onSettle }: DebtSummaryCardProps) {
  const owes = isPositiveAmount(summary.totalRemaining);
  const clientFirst = summary.items[0]?.type === CreditType.CUSTOMER_CREDIT;
  const height = summaryCardHeight(summary) - CARD_GAP;
  return (
    <article data-testid="summary-card" style={{ height }} className="overflow-hidden rounded-2xl border border-orange-200/80 bg-white pb-3 shadow-sm">
      <div style={{ height: HEAD_HEIGHT }} className="flex items-center justify-between gap-6 px-5">
        <div className="flex min-w-0 items-center gap-3">
          <span className="flex h-11 w-11 shrink-0 items-center justify-center rounded-full bg-orange-100 text-orange-700" aria-hidden="true">
            <User size={20} />
          </span>
          <div className="min-w-0">
            <h4 className="truncate text-lg font-bold text-orange-950">{summary.name}</h4>
            <p className="text-sm text-slate-500">{debtCount(summary.items.length)}</p>
          </div>
        </div>
        <div className="flex shrink-0 items-center gap-5">
          <div className="space-y-1 text-right">
            <Figure label="Déjà payé" value={summary.totalPaidSoFar} tone="text-emerald-600" />
            <Figure label="Total dette journalière" value={summary.totalDailyRemaining} tone="text-amber-600" />
            <div className="flex items-baseline justify-end gap-2">
              <span className="text-sm text-slate-500">Total général de dette</span>
              <span data-testid="summary-total" className={joinClassNames('font-mono text-2xl font-black', owes ? 'text-red-600' : 'text-emerald-600')}>
                {formatAriary(summary.totalRemaining)}
              </span>
            </div>
            <p className="text-xs text-slate-400">
              sur {formatAriary(summary.totalOriginal)} total historique — règlement basé sur le total général
            </p>
          </div>
          {owes ? (
            <button
              type="button"
              onClick={() => onSettle(summary)}
              className={joinClassNames(
                'rounded-xl px-4 py-2.5 text-sm font-bold text-white shadow-sm transition',
                clientFirst ? 'bg-red-600 hover:bg-red-700' : 'bg-emerald-600 hover:bg-emerald-700',
              )}
            >
              Régler / Paiement partiel
            </button>
          ) : (
            <span className="inline-flex items-center gap-1.5 rounded-xl bg-emerald-100 px-4 py-2.5 text-sm font-bold text-emerald-700">
              <CheckCircle2 size={16} aria-hidden="true" />
              Tout réglé
            </span>
          )}
        </div>
      </div>
      <div className="px-5">
        <table className="w-full table-fixed border-collapse text-left">
          <colgroup>
            <col className="w-[9rem]" />
            <col />
            <col className="w-[8rem]" />
            <col className="w-[9.5rem]" />
            <col className="w-[8rem]" />
            <col className="w-[11rem]" />
            <col className="w-[6.5rem]" />
          </colgroup>
          <thead>
            <tr style={{ height: TABLE_HEAD_HEIGHT }} className="bg-orange-50 text-[11px] uppercase tracking-wide text-slate-500">
              <th className="px-3 font-semibold">Date</th>
              <th className="px-3 font-semibold">Référence</th>
              <th className="px-3 text-right font-semibold">Montant initial</th>
              <th className="px-3 text-right font-semibold">Déjà payé</th>
              <th className="px-3 text-right font-semibold">Reste à payer</th>
              <th className="px-3 font-semibold">Prochain règlement</th>
              <th className="px-3 font-semibold">Statut</th>
            </tr>
          </thead>
          <tbody>
            {summary.items.map((credit) => (
              <ItemRow key={credit.id} credit={credit} now={now} />
            ))}
            {summary.items.length > 1 && (
              <tr data-testid="summary-total-row" style={{ height: TOTAL_HEIGHT }} className="border-t-2 border-orange-200 bg-orange-50/60 font-mono text-sm font-bold">
                <td colSpan={2} className="px-3 font-sans text-xs tracking-wide text-slate-600">TOTAL CLIENT</td>
                <td className="px-3 text-right text-slate-700">{formatAriary(summary.totalOriginal)}</td>
                <td className="px-3 text-right text-emerald-600">{formatAriary(summary.totalPaidSoFar)}</td>
                <td className="px-3 text-right text-red-600">{formatAriary(summary.totalRemaining)}</td>
                <td />
                <td />
              </tr>
            )}
          </tbody>
        </table>
      </div>
    </article>
  );
}

// Summaries are rebuilt after every write; a card whose debts and name are the same objects as
// before (the shared lists keep unchanged records) is not drawn again.
function sameCard(previous: DebtSummaryCardProps, next: DebtSummaryCardProps): boolean {
  if (previous.now !== next.now || previous.onSettle !== next.onSettle) return false;
  const a = previous.summary;
  const b = next.summary;
  if (a.name !== b.name || a.items.length !== b.items.length) return false;
  for (let index = 0; index < a.items.length; index += 1) if (a.items[index] !== b.items[index]) return false;
  return true;
}

export const DebtSummaryCard = memo(DebtSummaryCardView, sameCard);
