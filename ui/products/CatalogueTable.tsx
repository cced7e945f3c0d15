import { Pencil, Trash2 } from 'lucide-react';
import { memo, useCallback, useMemo, useState } from 'react';
import { SearchField } from '../forms/SearchField';
import { useIdleWarmUp } from '../lists/useIdleWarmUp';
import { WindowedRows } from '../lists/WindowedRows';
import { formatAriary, formatDateTime, formatPlainNumber, joinClassNames, searchPredicate, type Product } from '../store';
import {
  catalogueDate,
  catalogueSearchText,
  catalogueTotals,
  isLowStock,
  marginText,
  productUnitText,
} from './productsView';

export interface CatalogueTableProps {
  /** The live product list, absent while it loads. */
  products: readonly Product[] | undefined;
  onEdit: (product: Product & { id: number }) => void;
  onDelete: (productId: number) => void;
}

// One catalogue is on screen at a time, so fixed ids are unique.
const pencilIcon = 'catalogue-icon-pencil';
const binIcon = 'catalogue-icon-bin';

// The columns are fixed, not measured from their contents, so a row is laid out on its own.
const ROW_GRID = 'grid-cols-[128px_minmax(170px,1.6fr)_118px_repeat(5,minmax(92px,1fr))_176px] items-center';
const ROW_LOOK = 'h-[53px] border-t border-slate-100 hover:bg-orange-50/60';
// Every row has this height (the name and the unit on one line each), so the catalogue draws only
// the rows in view however long it is.
const ROW_HEIGHT = 53;

const HEADERS = ['Date d\'entrée', 'PRODUIT', 'Disponibilité', 'P.U Achat', 'Total Achat', 'P.U Vente', 'Total Vente', 'Marge totale'];

/** The catalogue with its search, counter and totals over every product. */
export function CatalogueTable({ products, onEdit, onDelete }: CatalogueTableProps) {
  const [search, setSearch] = useState('');
  const list = useMemo(() => products ?? [], [products]);
  // Search texts are worked out once per product, while nothing else happens, else at the first search.
  useIdleWarmUp(list, catalogueSearchText);
  const shown = useMemo(() => {
    if (search.trim() === '') return list;
    const matches = searchPredicate(search);
    return list.filter((product) => matches(catalogueSearchText(product)));
  }, [list, search]);
  const totals = useMemo(() => catalogueTotals(products), [products]);
  const renderRow = useCallback(
    (product: Product) => <CatalogueRow product={product} onEdit={onEdit} onDelete={onDelete} />,
    [onEdit, onDelete],
  );

  return (
    <section className="overflow-hidden rounded-2xl border border-orange-200 bg-white/95 shadow-sm">
      {/* Each row's two icons point at these instead of drawing their own. */}
      <svg aria-hidden width="0" height="0" className="absolute">
        <symbol id={pencilIcon} viewBox="0 0 24 24">
          <Pencil />
        </symbol>
        <symbol id={binIcon} viewBox="0 0 24 24">
          <Trash2 />
        </symbol>
      </svg>
      <div className="flex flex-wrap items-center gap-3 border-b border-orange-100 px-5 py-3">
        <SearchField
          look="table"
          label="Recherche produits cosmétiques"
          placeholder="Recherche : date, produit cosmétique, P.U achat, P.U vente, disponibilité..."
          value={search}
          onSearch={setSearch}
          className="min-w-[280px] flex-1"
        />
        <span data-testid="catalogue-count" className="rounded-full bg-orange-900 px-3 py-1 font-mono text-xs font-bold text-white">
          {shown.length} RÉFÉRENCES
        </span>
      </div>
      <div className="overflow-x-auto">
        <div role="table" aria-label="Produits cosmétiques" className="min-w-[1120px] text-left text-sm">
          <div role="rowgroup" className="bg-orange-50 text-[11px] uppercase tracking-wide text-orange-900/70">
            <div role="row" className={joinClassNames(ROW_GRID, 'grid')}>
              {HEADERS.map((header) => (
                <div role="columnheader" key={header} className="whitespace-nowrap px-3 py-2 font-bold">
                  {header}
                </div>
              ))}
              <div role="columnheader" aria-label="Actions" className="px-3 py-2" />
            </div>
          </div>
          <WindowedRows testId="catalogue-rows" rows={shown} rowHeight={ROW_HEIGHT} rowKey={productKey} renderRow={renderRow} />
          <div role="rowgroup">
            <div role="row" className={joinClassNames(ROW_GRID, 'grid border-t-2 border-orange-200 bg-orange-100/70 font-bold text-orange-950')}>
              <div role="cell" className="col-span-4 px-3 py-2 uppercase">Totaux généraux</div>
              <div role="cell" className="whitespace-nowrap px-3 py-2 font-mono">{formatAriary(totals.buy)}</div>
              <div role="cell" className="px-3 py-2" />
              <div role="cell" className="whitespace-nowrap px-3 py-2 font-mono">{formatAriary(totals.sell)}</div>
              <div role="cell" className={joinClassNames('whitespace-nowrap px-3 py-2 font-mono', marginColour(totals.margin))}>
                {marginText(totals.margin)}
              </div>
              <div role="cell" className="px-3 py-2" />
            </div>
          </div>
        </div>
      </div>
    </section>
  );
}

function marginColour(margin: number): string {
  return margin >= 0 ? 'text-emerald-700' : 'text-red-600';
}

const productKey = (product: Product) => product.id as number;

// A row is drawn again only when its product's record changes.
const CatalogueRow = memo(function CatalogueRow({
  product,
  onEdit,
  onDelete,
}: {
  product: Product;
  onEdit: CatalogueTableProps['onEdit'];
  onDelete: CatalogueTableProps['onDelete'];
}) {
  return (
    <div role="row" className={joinClassNames(ROW_GRID, 'grid', ROW_LOOK)}>
      <CatalogueCells product={product} onEdit={onEdit} onDelete={onDelete} />
    </div>
  );
});

const CatalogueCells = memo(function CatalogueCells({
  product,
  onEdit,
  onDelete,
}: {
  product: Product;
  onEdit: CatalogueTableProps['onEdit'];
  onDelete: CatalogueTableProps['onDelete'];
}) {
  const stock = product.currentStock;
  const margin = (product.sellPrice - product.buyPrice) * stock;
  const id = product.id as number;
  return (
    <>
      <div role="cell" className="whitespace-nowrap px-3 py-2 font-mono text-xs text-slate-500">{formatDateTime(catalogueDate(product))}</div>
      <div role="cell" className="min-w-0 px-3 py-2">
        <div title={product.name} className="truncate font-semibold text-orange-950">{product.name}</div>
        <div className="truncate text-[11px] text-slate-400">{productUnitText(product)}</div>
      </div>
      <div role="cell" className="px-3 py-2">
        <span
          data-low-stock={isLowStock(stock) ? 'true' : undefined}
          className={joinClassNames(
            'whitespace-nowrap rounded-full px-2.5 py-0.5 font-mono text-xs font-bold',
            isLowStock(stock) ? 'bg-red-100 text-red-700' : 'bg-emerald-100 text-emerald-700',
          )}
        >
          {formatPlainNumber(stock)} UNITÉS
        </span>
      </div>
      <div role="cell" className="whitespace-nowrap px-3 py-2 font-mono">{formatAriary(product.buyPrice)}</div>
      <div role="cell" className="whitespace-nowrap px-3 py-2 font-mono">{formatAriary(product.buyPrice * stock)}</div>
      <div role="cell" className="whitespace-nowrap px-3 py-2 font-mono">{formatAriary(product.sellPrice)}</div>
      <div role="cell" className="whitespace-nowrap px-3 py-2 font-mono">{formatAriary(product.sellPrice * stock)}</div>
      <div role="cell" className={joinClassNames('whitespace-nowrap px-3 py-2 font-mono font-semibold', marginColour(margin))}>
        {marginText(margin)}
      </div>
      <div role="cell" className="whitespace-nowrap px-3 py-2">
        <div className="flex justify-end gap-1.5">
          <button
            type="button"
            title="Modifier le produit cosmétique et le stock"
            onClick={() => onEdit(product as Product & { id: number })}
            className="inline-flex items-center gap-1 rounded-md bg-sky-50 px-2 py-1 text-[11px] font-bold text-sky-700 hover:bg-sky-100"
          >
            <RowIcon id={pencilIcon} /> MODIF
          </button>
          <button
            type="button"
            title="Supprimer"
            onClick={() => onDelete(id)}
            className="inline-flex items-center gap-1 rounded-md bg-red-50 px-2 py-1 text-[11px] font-bold text-red-700 hover:bg-red-100"
          >
            <RowIcon id={binIcon} /> SUPPR.
          </button>
        </div>
      </div>
    </>
  );
});

function RowIcon({ id }: { id: string }) {
  return (
    <svg aria-hidden width="13" height="13">
      <use href={`#${id}`} />
    </svg>
  );
}
