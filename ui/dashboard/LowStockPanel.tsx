import { CheckCircle2, FileDown, TriangleAlert } from 'lucide-react';
import { useMemo } from 'react';
import { WindowedRows } from '../lists/WindowedRows';
import { formatPlainNumber, type StoredRecord } from '../store';
import { lowStockProducts } from './lowStock';
import { exportLowStockPdf } from './lowStockPdf';

const ROW_HEIGHT_PX = 56;

/** The products low on stock, live, with the button that saves them as a PDF list. */
export function LowStockPanel({ products }: { products: readonly StoredRecord<'products'>[] }) {
  const low = useMemo(() => lowStockProducts(products), [products]);
  return (
    <div className="flex flex-col gap-3">
      <section className="flex h-[360px] flex-col rounded-2xl border border-orange-200/80 bg-white shadow-sm">
        <h3 className="flex items-center gap-2 border-b border-orange-100 px-5 py-4 text-base font-bold text-orange-950">
          <TriangleAlert size={18} className="text-red-500" />
          Alertes stock cosmétique bas
        </h3>
        {low.length === 0 ? (
          <div className="flex flex-1 flex-col items-center justify-center gap-2 text-emerald-600">
            <CheckCircle2 size={32} />
            <span className="text-sm font-semibold">Stock cosmétique optimisé</span>
          </div>
        ) : (
          <div className="min-h-0 flex-1 overflow-y-auto px-3 py-2" data-testid="low-stock-list">
            <WindowedRows
              rows={low}
              rowHeight={ROW_HEIGHT_PX}
              rowKey={(product) => product.id}
              renderRow={(product) => (
                <div role="row" className="flex h-14 flex-col justify-center border-b border-red-50 px-2" data-testid="low-stock-row">
                  <span className="truncate text-sm font-semibold text-orange-950">{product.name}</span>
                  <span className="font-mono text-xs font-bold text-red-600">QTE: {formatPlainNumber(product.currentStock)}</span>
                </div>
              )}
            />
          </div>
        )}
      </section>
      <button
        type="button"
        onClick={() => void exportLowStockPdf(low)}
        className="flex items-center justify-center gap-2 rounded-xl bg-slate-800 px-4 py-3 text-sm font-bold text-white shadow-sm transition hover:bg-slate-900"
      >
        <FileDown size={18} />
        Générer PDF stocks cosmétiques bas
      </button>
    </div>
  );
}
