import { History } from 'lucide-react';
import { memo, useDeferredValue, useMemo, useState } from 'react';
import { SearchField } from '../forms/SearchField';
import { WindowedRows } from '../lists/WindowedRows';
import { formatAriary, formatDateTime, formatPlainNumber, useCorpusSearch, type Product, type StockMovement } from '../store';
import { entryCorpus, entrySellPrice, HISTORY_ROW_LIMIT, liveHistoryEntries, productUnitText, type HistoryEntry } from './productsView';

export interface EntryHistoryProps {
  /** All stock movements, latest date first; absent while they load. */
  movements: readonly StockMovement[] | undefined;
  /** The live product list, absent while it loads. */
  products: readonly Product[] | undefined;
}

// Every row has this height (texts stay on one line), which is what lets the table draw only the
// rows in its scrolling box.
const ROW_HEIGHT = 37;
const CELL = 'h-[37px] whitespace-nowrap px-3 py-0';

const HEADERS = ['Date entrée', 'Produit cosmétique', 'Quantité entrée', 'P.U Achat', 'P.U Vente', 'Total entrée', 'Commentaire'];

/** Every "IN" movement, one row per delivery or upward correction, newest first. */
export function EntryHistory({ movements, products }: EntryHistoryProps) {
  const [search, setSearch] = useState('');
  const needle = useDeferredValue(search).trim().toLowerCase();
  const entries = useMemo(() => liveHistoryEntries(movements, products), [movements, products]);
  // A search goes through the joined texts of the entries of a few years (see `entryCorpus`).
  const matching = useCorpusSearch(entryCorpus, entries, needle, Infinity, undefined) ?? entries;
  const shown = useMemo(() => matching.slice(0, HISTORY_ROW_LIMIT), [matching]);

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
        <SearchField
          look="table"
          label="Recherche historique des entrées"
          placeholder="Recherche historique : date d'entrée, produit cosmétique, quantité, prix d'achat, prix de vente..."
          value={search}
          onSearch={setSearch}
          className="mt-3 block"
        />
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
          {shown.length === 0 ? (
            <tbody data-testid="history-rows">
              <tr>
                <td colSpan={HEADERS.length} className="px-3 py-6 text-center text-sm text-slate-400">
                  Aucune entrée trouvée
                </td>
              </tr>
            </tbody>
          ) : (
            <WindowedRows
              as="tbody"
              testId="history-rows"
              rows={shown}
              rowHeight={ROW_HEIGHT}
              rowKey={(entry) => entry.movement.id}
              renderRow={(entry) => <HistoryRow entry={entry} />}
            />
          )}
        </table>
      </div>
    </section>
  );
}

const HistoryRow = memo(function HistoryRow({ entry }: { entry: HistoryEntry }) {
  const { movement, product } = entry;
  const comment = movement.comment || 'Entrée stock';
  return (
    <tr className="border-t border-slate-100">
      <td className={`${CELL} font-mono text-xs text-slate-500`}>{formatDateTime(movement.date)}</td>
      <td className={`${CELL} max-w-[16rem] truncate font-semibold text-slate-800`} title={product.name}>{product.name}</td>
      <td className={`${CELL} font-mono font-semibold text-emerald-700`}>
        +{formatPlainNumber(movement.quantityAdded)} {productUnitText(product)}
      </td>
      <td className={`${CELL} font-mono`}>{formatAriary(movement.costPriceAtTime)}</td>
      <td className={`${CELL} font-mono`}>{formatAriary(entrySellPrice(entry))}</td>
      <td className={`${CELL} font-mono`}>{formatAriary(movement.costPriceAtTime * movement.quantityAdded)}</td>
      <td className={`${CELL} max-w-[22rem] truncate text-xs text-slate-500`} title={comment}>{comment}</td>
    </tr>
  );
});
