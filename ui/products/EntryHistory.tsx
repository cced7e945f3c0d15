import { History, Search } from 'lucide-react';
import { memo, useDeferredValue, useMemo, useState } from 'react';
import { formatAriary, formatDateTime, formatPlainNumber, type Product, type StockMovement } from '../store';
import {
  entrySellPrice,
  filterBySearch,
  HISTORY_ROW_LIMIT,
  historyEntries,
  historySearchValues,
  joinedSearchText,
  productUnitText,
  type HistoryEntry,
} from './productsView';

export interface EntryHistoryProps {
  /** All stock movements, latest date first; absent while they load. */
  movements: readonly StockMovement[] | undefined;
  /** The live product list, absent while it loads. */
  products: readonly Product[] | undefined;
}

const HEADERS = ['Date entrée', 'Produit cosmétique', 'Quantité entrée', 'P.U Achat', 'P.U Vente', 'Total entrée', 'Commentaire'];

/** Every "IN" movement, one row per delivery or upward correction, newest first. */
export function EntryHistory({ movements, products }: EntryHistoryProps) {
  const [search, setSearch] = useState('');
  const deferredSearch = useDeferredValue(search);
  const searching = deferredSearch.trim() !== '';
  const entries = useMemo(() => historyEntries(movements, products), [movements, products]);
  // Search texts are built once per list, and only when a search is typed.
  const searchable = useMemo(
    () => (searching ? entries.map((item) => ({ item, text: joinedSearchText(historySearchValues(item)) })) : []),
    [entries, searching],
  );
  const matching = useMemo(
    () => (searching ? filterBySearch(searchable, deferredSearch) : entries),
    [entries, searchable, searching, deferredSearch],
  );
  const shown = matching.slice(0, HISTORY_ROW_LIMIT);

  return (
    // Below a long catalogue the history is out of sight: the browser skips it until it comes near.
    <section className="overflow-hidden rounded-2xl border border-orange-200 bg-white/95 shadow-sm [contain-intrinsic-size:auto_720px] [content-visibility:auto]">
      <div className="border-b border-orange-100 px-5 py-4">
        <div className="flex flex-wrap items-center gap-3">
          <History size={18} className="text-orange-600" />
          <h3 className="text-sm font-bold uppercase tracking-wide text-slate-800">
            Historique des entrées produits cosmétiques
          </h3>
          <span data-testid="history-count" className="ml-auto rounded-full bg-orange-600 px-3 py-1 font-mono text-xs font-bold text-white">
            {matching.length} ENTRÉES
          </span>
        </div>
        <p className="mt-1 text-xs text-slate-500">
          Les entrées restent séparées par date dans cet historique. Exemple : Crème visage du 23 mai = 4 et Crème visage
          du 30 mai = 6, même si le tableau Produits cosmétiques affiche 10 disponibles pour la vente.
        </p>
        <label className="relative mt-3 block">
          <Search size={16} className="pointer-events-none absolute left-3 top-1/2 -translate-y-1/2 text-slate-400" />
          <input
            type="search"
            aria-label="Recherche historique des entrées"
            placeholder="Recherche historique : date d'entrée, produit cosmétique, quantité, prix d'achat, prix de vente..."
            value={search}
            onChange={(event) => setSearch(event.target.value)}
            className="w-full rounded-lg border border-orange-200 py-2 pl-9 pr-3 text-sm focus:border-orange-500 focus:outline-none focus:ring-2 focus:ring-orange-200"
          />
        </label>
      </div>
      <div className="max-h-[420px] overflow-auto">
        <table className="w-full text-left text-sm">
          <thead className="text-[11px] uppercase tracking-wide text-orange-900/70">
            <tr>
              {HEADERS.map((header) => (
                <th key={header} className="sticky top-0 z-10 whitespace-nowrap bg-orange-50 px-3 py-2 font-bold shadow-[inset_0_-1px_0_#fed7aa]">
                  {header}
                </th>
              ))}
            </tr>
          </thead>
          <tbody data-testid="history-rows">
            {shown.length === 0 ? (
              <tr>
                <td colSpan={HEADERS.length} className="px-3 py-6 text-center text-sm text-slate-400">
                  Aucune entrée trouvée
                </td>
              </tr>
            ) : (
              shown.map((entry) => <HistoryRow key={entry.movement.id} entry={entry} />)
            )}
          </tbody>
        </table>
      </div>
    </section>
  );
}

const HistoryRow = memo(function HistoryRow({ entry }: { entry: HistoryEntry }) {
  const { movement, product } = entry;
  return (
    <tr className="border-t border-slate-100">
      <td className="whitespace-nowrap px-3 py-2 font-mono text-xs text-slate-500">{formatDateTime(movement.date)}</td>
      <td className="px-3 py-2 font-semibold text-slate-800">{product.name}</td>
      <td className="whitespace-nowrap px-3 py-2 font-mono font-semibold text-emerald-700">
        +{formatPlainNumber(movement.quantityAdded)} {productUnitText(product)}
      </td>
      <td className="whitespace-nowrap px-3 py-2 font-mono">{formatAriary(movement.costPriceAtTime)}</td>
      <td className="whitespace-nowrap px-3 py-2 font-mono">{formatAriary(entrySellPrice(entry))}</td>
      <td className="whitespace-nowrap px-3 py-2 font-mono">{formatAriary(movement.costPriceAtTime * movement.quantityAdded)}</td>
      <td className="px-3 py-2 text-xs text-slate-500">{movement.comment || 'Entrée stock'}</td>
    </tr>
  );
});
