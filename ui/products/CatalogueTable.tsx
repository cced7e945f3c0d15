import { Pencil, Search, Trash2 } from 'lucide-react';
import { memo, useMemo, useState } from 'react';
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
const ROW_LOOK = 'border-t border-slate-100 hover:bg-orange-50/60';
// Rows are grouped in blocks that the browser may skip; the height is its guess until it lays one out.
const CHUNK_ROWS = 50;
const ROW_HEIGHT_PX = 53;

const HEADERS = ['Date d\'entrée', 'PRODUIT', 'Disponibilité', 'P.U Achat', 'Total Achat', 'P.U Vente', 'Total Vente', 'Marge totale'];

/** The catalogue with its search, counter and totals over every product. */
export function CatalogueTable({ products, onEdit, onDelete }: CatalogueTableProps) {
  const [search, setSearch] = useState('');
  // A keystroke only flips rows that appear or disappear (see CatalogueChunk), cheap enough to answer
  // in the key's own event rather than deferred.
  const searching = search.trim() !== '';
  // Search texts are worked out once per product, the first time a search needs them.
  const searchTexts = useMemo(() => (searching ? (products ?? []).map(catalogueSearchText) : []), [products, searching]);
  // Every product keeps its row; a search hides the others instead of unmounting them, so typing
  // and clearing the search only flip rows, however long the catalogue.
  const visible = useMemo(() => {
    if (!searching) return undefined;
    const matches = searchPredicate(search);
    return searchTexts.map(matches);
  }, [searching, searchTexts, search]);
  const list = useMemo(() => products ?? [], [products]);
  const shownCount = visible ? visible.filter(Boolean).length : list.length;
  const totals = useMemo(() => catalogueTotals(products), [products]);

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
        <label className="relative min-w-[280px] flex-1">
          <Search size={16} className="pointer-events-none absolute left-3 top-1/2 -translate-y-1/2 text-slate-400" />
          <input
            type="search"
            aria-label="Recherche produits cosmétiques"
            placeholder="Recherche : date, produit cosmétique, P.U achat, P.U vente, disponibilité..."
            value={search}
            onChange={(event) => setSearch(event.target.value)}
            className="w-full rounded-lg border border-orange-200 py-2 pl-9 pr-3 text-sm focus:border-orange-500 focus:outline-none focus:ring-2 focus:ring-orange-200"
          />
        </label>
        <span data-testid="catalogue-count" className="rounded-full bg-orange-900 px-3 py-1 font-mono text-xs font-bold text-white">
          {shownCount} RÉFÉRENCES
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
          <CatalogueBody products={list} visible={visible} onEdit={onEdit} onDelete={onDelete} />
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

// Drawn again only when the list or the search result changes, not at each key of the field.
const CatalogueBody = memo(function CatalogueBody({
  products,
  visible,
  onEdit,
  onDelete,
}: {
  products: readonly Product[];
  /** Per product, whether the search shows it; absent without a search. */
  visible: readonly boolean[] | undefined;
  onEdit: CatalogueTableProps['onEdit'];
  onDelete: CatalogueTableProps['onDelete'];
}) {
  const chunks = useMemo(() => {
    const list: Array<{ start: number; products: readonly Product[] }> = [];
    for (let start = 0; start < products.length; start += CHUNK_ROWS) {
      list.push({ start, products: products.slice(start, start + CHUNK_ROWS) });
    }
    return list;
  }, [products]);
  return (
    <div role="rowgroup" data-testid="catalogue-rows">
      {chunks.map((chunk) => (
        <CatalogueChunk
          key={chunk.products[0]?.id ?? chunk.start}
          products={chunk.products}
          visible={visible?.slice(chunk.start, chunk.start + CHUNK_ROWS)}
          onEdit={onEdit}
          onDelete={onDelete}
        />
      ))}
    </div>
  );
});

type ChunkProps = {
  products: readonly Product[];
  visible: readonly boolean[] | undefined;
  onEdit: CatalogueTableProps['onEdit'];
  onDelete: CatalogueTableProps['onDelete'];
};

function sameChunk(before: ChunkProps, after: ChunkProps): boolean {
  if (before.products !== after.products || before.onEdit !== after.onEdit || before.onDelete !== after.onDelete) {
    return false;
  }
  const [a, b] = [before.visible, after.visible];
  if (a === undefined || b === undefined) return a === b;
  return a.length === b.length && a.every((shown, index) => shown === b[index]);
}

// A block of rows that the browser neither lays out nor paints while it is far from the view; a
// search redraws only the blocks in which a row appears or disappears.
const CatalogueChunk = memo(function CatalogueChunk({ products, visible, onEdit, onDelete }: ChunkProps) {
  const shown = visible ? visible.filter(Boolean).length : products.length;
  return (
    <div
      role="none"
      className={shown === 0 ? 'hidden' : '[content-visibility:auto]'}
      style={shown === 0 ? undefined : { containIntrinsicSize: `auto ${shown * ROW_HEIGHT_PX}px` }}
    >
      {products.map((product, index) => (
        <CatalogueRow
          key={product.id}
          product={product}
          hidden={visible !== undefined && !visible[index]}
          onEdit={onEdit}
          onDelete={onDelete}
        />
      ))}
    </div>
  );
}, sameChunk);

// A search changes only the rows whose visibility flips, and even then only the row element: the
// cells keep their props and are not drawn again.
const CatalogueRow = memo(function CatalogueRow({
  product,
  hidden,
  onEdit,
  onDelete,
}: {
  product: Product;
  hidden: boolean;
  onEdit: CatalogueTableProps['onEdit'];
  onDelete: CatalogueTableProps['onDelete'];
}) {
  return (
    <div
      role="row"
      aria-hidden={hidden ? true : undefined}
      data-hidden={hidden ? '' : undefined}
      className={joinClassNames(ROW_GRID, hidden ? 'hidden' : 'grid', ROW_LOOK)}
    >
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
      <div role="cell" className="px-3 py-2">
        <div className="font-semibold text-orange-950">{product.name}</div>
        <div className="text-[11px] text-slate-400">{productUnitText(product)}</div>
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
