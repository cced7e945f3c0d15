import { FileText, Trash2 } from 'lucide-react';
import { memo, useMemo, useState } from 'react';
import { SearchField } from '../forms/SearchField';
import { WindowedRows } from '../lists/WindowedRows';
import { formatDateTime, formatPlainNumber, perRecord, useIndexOrder, type StoredRecord } from '../store';
import { deleteManualInventory, historySearchTexts, inventoryItems, lineGap, matchesHistorySearch } from './manualInventory';
import { exportManualInventoryPdf } from './manualInventoryPdf';
import { toFiniteNumber } from './numbers';

/** Lines a card shows; its report prints them all. */
const CARD_LINES = 6;
// Every card takes the room of a full one, so the history can draw only the cards in view.
const CARD_SLOT_PX = 332;

type StoredInventory = StoredRecord<'manualInventories'>;

const searchTextsOf = perRecord(historySearchTexts);

/** The saved manual inventories, newest inventory day first, with a search, a report and a delete each. */
export function ManualInventoryHistory() {
  const records = useIndexOrder('manualInventories', 'date', 'desc').value;
  const [search, setSearch] = useState('');
  const shown = useMemo(() => (records ?? []).filter((record) => matchesHistorySearch(search, searchTextsOf(record))), [records, search]);

  return (
    <section className="rounded-2xl border border-orange-200/80 bg-white shadow-sm">
      <div className="flex flex-wrap items-center justify-between gap-4 border-b border-orange-100 p-5">
        <h3 className="text-lg font-bold text-orange-950">Historique des inventaires manuels</h3>
        <SearchField
          look="section"
          value={search}
          onSearch={setSearch}
          placeholder="Recherche par date, produit cosmétique, nombre, responsable..."
          className="w-full max-w-lg"
        />
      </div>
      <div className="p-5">
        {shown.length === 0 ? (
          <p className="py-6 text-center text-slate-500">Aucun inventaire manuel trouvé.</p>
        ) : (
          <WindowedRows
            testId="manual-inventory-cards"
            rows={shown}
            rowHeight={CARD_SLOT_PX}
            overscan={3}
            rowKey={(record) => record.id}
            renderRow={(record) => <InventoryCard record={record} />}
          />
        )}
      </div>
    </section>
  );
}

const InventoryCard = memo(function InventoryCard({ record }: { record: StoredInventory }) {
  const items = inventoryItems(record);
  return (
    <div style={{ height: CARD_SLOT_PX }} className="pb-3" role="row">
      <article data-testid="manual-inventory-card" className="h-full overflow-hidden rounded-xl border border-orange-100 bg-orange-50/30 p-4">
        <div className="flex items-start justify-between gap-4">
          <div className="min-w-0">
            <h4 className="truncate font-bold text-orange-950">{record.title}</h4>
            <p className="truncate text-sm text-slate-600">
              {formatDateTime(record.date)} — Responsable : {record.responsible || '-'} — {items.length} ligne(s)
            </p>
            {record.reason ? <p className="truncate text-sm text-slate-500">Motif : {record.reason}</p> : null}
          </div>
          <div className="flex flex-none gap-2">
            <button
              type="button"
              onClick={() => void exportManualInventoryPdf(record)}
              className="flex items-center gap-1.5 rounded-lg bg-slate-800 px-3 py-1.5 text-xs font-bold text-white transition hover:bg-slate-900"
            >
              <FileText size={14} />
              PDF
            </button>
            <button
              type="button"
              onClick={() => void deleteManualInventory(record.id)}
              className="flex items-center gap-1.5 rounded-lg border border-red-200 bg-white px-3 py-1.5 text-xs font-bold text-red-600 transition hover:bg-red-50"
            >
              <Trash2 size={14} />
              Supprimer
            </button>
          </div>
        </div>
        <table className="mt-3 w-full table-fixed text-left text-xs">
          <thead className="text-[11px] tracking-wide text-orange-900/70">
            <tr className="h-7 border-b border-orange-100">
              <th className="w-[34%] px-2 font-bold">Produit cosmétique</th>
              <th className="px-2 text-right font-bold">Théorique</th>
              <th className="px-2 text-right font-bold">Compté</th>
              <th className="px-2 text-right font-bold">Écart</th>
              <th className="w-[28%] px-2 font-bold">Observation</th>
            </tr>
          </thead>
          <tbody>
            {items.slice(0, CARD_LINES).map((line, index) => (
              <tr key={index} className="h-7 border-b border-orange-50">
                <td className="truncate px-2 font-semibold text-orange-950">{line.productName}</td>
                <td className="px-2 text-right font-mono">{formatPlainNumber(toFiniteNumber(line.theoreticalQuantity))}</td>
                <td className="px-2 text-right font-mono">{formatPlainNumber(toFiniteNumber(line.countedQuantity))}</td>
                <td className="px-2 text-right font-mono font-bold">{formatPlainNumber(lineGap(line))}</td>
                <td className="truncate px-2 text-slate-600">{line.observation || '-'}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </article>
    </div>
  );
});
