import { memo, useCallback, useMemo, useState } from 'react';
import { History, Search } from 'lucide-react';
import { WindowedRows } from '../lists/WindowedRows';
import { formatAriary, formatDateTime, useCorpusSearch, type Sale, type StoreQueryState } from '../store';
import { HISTORY_LIMIT, historyCorpus, saleCustomerLabel, salePaymentLabel, type ClientNames } from './history';

type HistorySale = Sale & { id: number };

// Every row has this height (texts stay on one line): the panel draws only the rows in its
// scrolling box, so a keystroke lays out a dozen rows, not the eighty of the list. The columns
// have fixed widths and the client takes what is left, cut with an ellipsis: a long name must not
// push the payment and the amount out of the panel.
const ROW_HEIGHT = 29;
const CELL = 'h-[29px] truncate px-4 py-0';
const saleKey = (sale: HistorySale) => sale.id;

interface SaleHistoryProps {
  /** Every sale in the history's order; empty while they load. */
  sales: readonly HistorySale[];
  /** The newest sales, read by the date index before every sale is in memory. */
  newest: StoreQueryState<readonly HistorySale[]>;
  clientNames: ClientNames;
  onOpen: (sale: HistorySale) => void;
}

/**
 * The newest matching sales; a click reopens one into the cart. The search is the panel's own:
 * a keystroke draws the panel again, not the whole sale screen.
 */
export const SaleHistory = memo(function SaleHistory({ sales, newest, clientNames, onOpen }: SaleHistoryProps) {
  const [search, setSearch] = useState('');
  const needle = search.trim().toLowerCase();
  // A search walks a few years of sales through their joined texts (see `historyCorpus`).
  const searched = useCorpusSearch(historyCorpus, sales, needle, HISTORY_LIMIT, clientNames);
  // Without a search: the newest sales; fewer dated sales than the rows shown, and the undated
  // ones follow, once every sale is read.
  const rows = useMemo(
    () => searched ?? (newest.ready && (newest.value.length === HISTORY_LIMIT || sales.length === 0) ? newest.value : sales.slice(0, HISTORY_LIMIT)),
    [searched, newest, sales],
  );
  const renderRow = useCallback(
    (sale: HistorySale) => (
      <tr
        title="Cliquer pour rouvrir cette vente dans la facturation en cours"
        onClick={() => onOpen(sale)}
        className="cursor-pointer border-t border-orange-50 transition hover:bg-orange-50"
      >
        <td className={`${CELL} font-mono text-slate-600`}>{formatDateTime(sale.date)}</td>
        <td className={`${CELL} font-semibold text-orange-950`}>{saleCustomerLabel(sale, clientNames)}</td>
        <td className={`${CELL} text-slate-600`}>{salePaymentLabel(sale)}</td>
        <td className={`${CELL} text-right font-mono font-bold text-orange-950`}>{formatAriary(sale.totalAmount)}</td>
      </tr>
    ),
    [clientNames, onOpen],
  );
  return (
    <section className="flex max-h-[14rem] min-h-0 flex-none flex-col overflow-hidden rounded-2xl border border-orange-200/80 bg-white shadow-sm">
      <div className="flex flex-wrap items-center gap-3 border-b border-orange-100 px-4 py-2.5">
        <h3 className="flex items-center gap-2 text-sm font-bold text-orange-950">
          <History size={16} className="text-orange-600" aria-hidden="true" />
          Historique des ventes
        </h3>
        <span className="hidden text-[11px] text-slate-400 lg:inline">Cliquer une ligne pour modifier</span>
        <label className="relative ml-auto min-w-[16rem] flex-1">
          <Search size={14} className="pointer-events-none absolute left-2.5 top-1/2 -translate-y-1/2 text-slate-400" aria-hidden="true" />
          <input
            value={search}
            onChange={(event) => setSearch(event.target.value)}
            placeholder="Recherche : date, montant, client, mode de paiement..."
            className="w-full rounded-lg border border-orange-200/80 bg-white py-1.5 pl-8 pr-3 text-xs text-orange-950 outline-none focus:border-orange-400 focus:ring-2 focus:ring-orange-100"
          />
        </label>
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto">
        <table className="w-full table-fixed text-left text-xs">
          <colgroup>
            <col className="w-[9.5rem]" />
            <col />
            <col className="w-[8rem]" />
            <col className="w-[9rem]" />
          </colgroup>
          <thead className="sticky top-0 bg-orange-50 text-[10px] font-bold uppercase tracking-wider text-orange-900/70">
            <tr>
              <th className="px-4 py-2">Date</th>
              <th className="px-4 py-2">Client</th>
              <th className="px-4 py-2">Paiement</th>
              <th className="px-4 py-2 text-right">Montant</th>
            </tr>
          </thead>
          {rows.length === 0 ? (
            <tbody data-testid="history-rows">
              <tr>
                <td colSpan={4} className="px-4 py-6 text-center text-slate-400">
                  Aucune vente trouvée
                </td>
              </tr>
            </tbody>
          ) : (
            <WindowedRows as="tbody" testId="history-rows" rows={rows} rowHeight={ROW_HEIGHT} rowKey={saleKey} renderRow={renderRow} />
          )}
        </table>
      </div>
    </section>
  );
});
