import { FileText } from 'lucide-react';
import { useMemo, useState } from 'react';
import { SearchField } from '../forms/SearchField';
import { WindowedRows } from '../lists/WindowedRows';
import { formatDateTime, formatPlainNumber, type StoredRecord } from '../store';
import { automaticInventoryRows, matchesAutomaticRow } from './automaticInventory';
import { exportAutomaticInventoryPdf } from './automaticInventoryPdf';

const ROW_HEIGHT_PX = 44;
const CELL = 'truncate px-4 py-0 align-middle';

/** Every product with its stock and unit as the products hold them now, with a search and a report. */
export function AutomaticInventorySection({ products }: { products: readonly StoredRecord<'products'>[] }) {
  const [search, setSearch] = useState('');
  // Rebuilt, with one new moment for every row, when the products or the search change.
  const rows = useMemo(() => automaticInventoryRows(products, new Date()).filter(matchesAutomaticRow(search)), [products, search]);

  return (
    <section className="rounded-2xl border border-orange-200/80 bg-white shadow-sm">
      <div className="flex flex-wrap items-center justify-between gap-4 border-b border-orange-100 p-5">
        <div>
          <h3 className="text-lg font-bold text-orange-950">Inventaire automatique</h3>
          <p className="text-sm text-orange-900/70">Mis à jour automatiquement à chaque ajout, modification ou vente de produit cosmétique.</p>
        </div>
        <div className="flex flex-wrap items-center gap-3">
          <SearchField
            look="section"
            value={search}
            onSearch={setSearch}
            placeholder="Recherche par produit cosmétique ou nombre..."
            className="w-96"
          />
          <button
            type="button"
            onClick={() => void exportAutomaticInventoryPdf(rows)}
            className="flex items-center gap-2 rounded-xl bg-orange-600 px-4 py-2.5 text-sm font-bold text-white shadow-sm transition hover:bg-orange-700"
          >
            <FileText size={16} />
            Générer un PDF de l&apos;inventaire
          </button>
        </div>
      </div>
      <div className="max-h-[440px] overflow-y-auto">
        <table className="w-full table-fixed text-left text-sm">
          <colgroup>
            <col className="w-44" />
            <col />
            <col className="w-32" />
            <col className="w-40" />
          </colgroup>
          <thead className="sticky top-0 z-10 bg-orange-50 text-xs tracking-wide text-orange-900/70">
            <tr>
              <th className="px-4 py-2.5 font-bold">Date du jour</th>
              <th className="px-4 py-2.5 font-bold">Produits cosmétiques</th>
              <th className="px-4 py-2.5 text-right font-bold">Nombres</th>
              <th className="px-4 py-2.5 font-bold">Unité</th>
            </tr>
          </thead>
          {rows.length === 0 ? (
            <tbody>
              <tr>
                <td colSpan={4} className="px-4 py-8 text-center text-slate-500">
                  Aucun produit cosmétique trouvé.
                </td>
              </tr>
            </tbody>
          ) : (
            <WindowedRows
              as="tbody"
              testId="automatic-inventory-rows"
              rows={rows}
              rowHeight={ROW_HEIGHT_PX}
              rowKey={(row) => row.id}
              renderRow={(row, index) => (
                <tr className={index % 2 === 1 ? 'h-11 bg-orange-50/50' : 'h-11'}>
                  <td className={`${CELL} font-mono text-xs text-slate-500`}>{formatDateTime(row.date)}</td>
                  <td className={`${CELL} font-semibold text-orange-950`}>{row.productName}</td>
                  <td className={`${CELL} text-right font-mono font-bold`}>{formatPlainNumber(row.quantity)}</td>
                  <td className={`${CELL} text-slate-600`}>{row.unit}</td>
                </tr>
              )}
            />
          )}
        </table>
      </div>
    </section>
  );
}
