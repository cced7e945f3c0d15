import { History, Printer } from 'lucide-react';
import { formatAriary, type StoredRecord } from '../store';
import { recentSaleReference } from './recentSales';
import { reprintInvoice } from './reprint';

interface RecentSalesPanelProps {
  sales: readonly StoredRecord<'sales'>[];
  onShowHistory: () => void;
}

/** The five newest sales, each with a button that prints its invoice again. */
export function RecentSalesPanel({ sales, onShowHistory }: RecentSalesPanelProps) {
  return (
    <section className="rounded-2xl border border-orange-200/80 bg-white shadow-sm">
      <div className="flex items-center justify-between gap-3 border-b border-orange-100 px-5 py-4">
        <h3 className="text-base font-bold text-orange-950">Journal des Ventes Récentes</h3>
        <button
          type="button"
          onClick={onShowHistory}
          className="flex items-center gap-1.5 rounded-lg border border-orange-200 px-3 py-1.5 text-xs font-bold text-orange-700 transition hover:bg-orange-50"
        >
          <History size={14} />
          Historique Complet
        </button>
      </div>
      <table className="w-full text-left text-sm">
        <thead className="bg-orange-50 text-[11px] uppercase tracking-wide text-orange-900/70">
          <tr>
            <th className="px-5 py-2 font-bold">REF #</th>
            <th className="px-5 py-2 font-bold">MONTANT</th>
            <th className="px-5 py-2 font-bold">MODE</th>
            <th className="px-5 py-2" aria-label="Réédition" />
          </tr>
        </thead>
        <tbody data-testid="recent-sales">
          {sales.map((sale) => (
            <tr key={sale.id} className="border-t border-slate-100">
              <td className="px-5 py-3 font-mono font-bold text-orange-950">{recentSaleReference(sale.id)}</td>
              <td className="px-5 py-3 font-mono">{formatAriary(sale.totalAmount)}</td>
              <td className="px-5 py-3">
                <span className="rounded-full bg-slate-100 px-2.5 py-1 text-xs font-bold text-slate-600">{sale.paymentMethod}</span>
              </td>
              <td className="px-5 py-3 text-right">
                <button
                  type="button"
                  title="Rééditer la facture"
                  aria-label="Rééditer la facture"
                  onClick={() => void reprintInvoice(sale.id)}
                  className="rounded-lg p-2 text-slate-500 transition hover:bg-orange-50 hover:text-orange-700"
                >
                  <Printer size={16} />
                </button>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}
