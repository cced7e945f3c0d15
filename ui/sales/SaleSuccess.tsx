import { CheckCircle2, Printer } from 'lucide-react';
import { formatInvoiceNumber, type InvoiceFormat } from '../store';

interface SaleSuccessProps {
  lastSaleId: number | undefined;
  format: InvoiceFormat;
  onNewSale: () => void;
  onPrint: () => void;
}

/** Shown in place of the sale view after a posting. */
export function SaleSuccess({ lastSaleId, format, onNewSale, onPrint }: SaleSuccessProps) {
  return (
    <div className="flex flex-1 items-center justify-center py-10">
      <div className="flex w-full max-w-md flex-col items-center gap-4 rounded-3xl border border-orange-200/80 bg-white p-10 text-center shadow-lg">
        <span className="flex h-20 w-20 items-center justify-center rounded-full bg-emerald-100 text-emerald-600">
          <CheckCircle2 size={48} aria-hidden="true" />
        </span>
        <h2 className="text-3xl font-black text-orange-950">Vente Validée !</h2>
        <p className="text-slate-600">
          {'Facture cosmétique générée: '}
          <strong className="font-mono text-orange-900">{formatInvoiceNumber(lastSaleId ?? 0)}</strong>
        </p>
        <p className="text-sm text-slate-500">
          {`Format actuel : ${format === 'THERMAL' ? 'Facture à papier thermique' : 'Facture A4 standard'}`}
        </p>
        <div className="mt-2 flex w-full gap-3">
          <button
            type="button"
            onClick={onNewSale}
            className="flex-1 rounded-xl bg-orange-600 px-4 py-3 font-bold text-white shadow-sm transition hover:bg-orange-700"
          >
            Nouvelle Vente
          </button>
          <button
            type="button"
            onClick={onPrint}
            className="flex flex-1 items-center justify-center gap-2 rounded-xl border border-orange-300 bg-white px-4 py-3 font-bold text-orange-900 shadow-sm transition hover:bg-orange-50"
          >
            <Printer size={18} aria-hidden="true" />
            Imprimer Facture
          </button>
        </div>
      </div>
    </div>
  );
}
