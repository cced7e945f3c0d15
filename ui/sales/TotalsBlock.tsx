import { CheckCircle2 } from 'lucide-react';
import { formatAriary, formatPlainNumber, joinClassNames } from '../store';
import type { CartTotals } from './cart';

interface TotalsBlockProps {
  totals: CartTotals;
  vatRate: number;
  filled: boolean;
  editing: boolean;
  canPost: boolean;
  onPost: () => void;
}

/** The amount to pay with its VAT lines, and the posting button. */
export function TotalsBlock({ totals, vatRate, filled, editing, canPost, onPost }: TotalsBlockProps) {
  return (
    <div
      data-testid="totals-block"
      className={joinClassNames(
        'space-y-3 rounded-2xl p-4 transition',
        filled ? 'bg-orange-950 text-white shadow-lg' : 'bg-slate-100 text-slate-400',
      )}
    >
      <div className="flex items-center justify-between text-xs font-bold uppercase tracking-wider">
        <span>Total à Régler TTC</span>
        <span>{`${formatPlainNumber(totals.articles)} articles`}</span>
      </div>
      <p className="flex items-baseline gap-2 font-mono">
        <span className="text-sm font-bold">Ar</span>
        <span data-testid="sale-total" className="text-3xl font-black">
          {formatAriary(totals.total).replace(/ Ar$/, '')}
        </span>
      </p>
      {vatRate > 0 && (
        <div data-testid="vat-lines" className="space-y-1 border-t border-white/20 pt-2 text-xs">
          <p className="flex justify-between">
            <span>Total vente HT</span>
            <span className="font-mono">{formatAriary(totals.subtotal)}</span>
          </p>
          <p className="flex justify-between">
            <span>{`TVA (${formatPlainNumber(vatRate)}%)`}</span>
            <span className="font-mono">{formatAriary(totals.vat)}</span>
          </p>
          <p className="italic opacity-80">Le total à régler = vente + TVA</p>
        </div>
      )}
      <button
        type="button"
        disabled={!canPost}
        onClick={onPost}
        className="flex w-full items-center justify-center gap-2 rounded-xl bg-orange-500 px-4 py-3 font-bold text-white shadow-sm transition hover:bg-orange-600 disabled:cursor-not-allowed disabled:bg-slate-300 disabled:text-slate-500"
      >
        <CheckCircle2 size={18} aria-hidden="true" />
        {editing ? 'Enregistrer Modification' : 'Valider la Transaction'}
      </button>
    </div>
  );
}
