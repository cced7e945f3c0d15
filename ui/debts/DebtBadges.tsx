import { CheckCircle2, Clock } from 'lucide-react';
import { joinClassNames, type CreditStatus } from '../store';

const STATUS_LOOK: Record<'PAID' | 'PARTIAL' | 'OTHER', { label: string; tint: string }> = {
  PAID: { label: 'Réglé', tint: 'bg-emerald-100 text-emerald-700' },
  PARTIAL: { label: 'Partiel', tint: 'bg-amber-100 text-amber-700' },
  OTHER: { label: 'En attente', tint: 'bg-orange-100 text-orange-700' },
};

function lookOf(status: CreditStatus | undefined) {
  return status === 'PAID' ? STATUS_LOOK.PAID : status === 'PARTIAL' ? STATUS_LOOK.PARTIAL : STATUS_LOOK.OTHER;
}

/** A debt's status; the ledger shows it with its sign, the summary tables without. */
export function StatusBadge({ status, withSign = false }: { status: CreditStatus | undefined; withSign?: boolean }) {
  const { label, tint } = lookOf(status);
  const Sign = status === 'PAID' ? CheckCircle2 : Clock;
  return (
    <span className={joinClassNames('inline-flex items-center gap-1 whitespace-nowrap rounded-full px-2.5 py-0.5 text-xs font-bold', tint)}>
      {withSign && <Sign size={12} aria-hidden="true" />}
      {label}
    </span>
  );
}

/** A description between straight double quotes, with a stand-in when it is empty. */
export function QuotedNote({ text, empty }: { text: string | undefined; empty: string }) {
  return <span className="italic">{`"${text ? text : empty}"`}</span>;
}

/** "<n> dette", with an "s" beyond one. */
export const debtCount = (n: number): string => `${n} dette${n > 1 ? 's' : ''}`;
