import { memo, useMemo } from 'react';
import { Plus, ShoppingCart } from 'lucide-react';
import {
  APP_DISPLAY_NAME,
  formatAriary,
  formatPlainNumber,
  joinClassNames,
  LOW_STOCK_THRESHOLD,
  perRecord,
  type Product,
} from '../store';
import { WindowedRows } from '../lists/WindowedRows';
import type { CartProduct } from './cart';
import { useTileColumns } from './useTileColumns';

// Up to a few thousand products are in stock: only the rows of tiles near the visible part are
// drawn, so a keystroke in the search or a stock change lays out a few dozen tiles, not all.
// Every tile has one height (room for a name on two lines) so that rows can be placed by count.
const TILE_HEIGHT = 136;
const ROW_GAP = 12;
const GRID_COLUMNS: Record<number, string> = { 2: 'grid-cols-2', 3: 'grid-cols-3', 4: 'grid-cols-4' };

const lowerName = perRecord((product: Product) => String(product.name ?? '').toLowerCase());

/** The tiles: products whose name holds the search (lower-cased, not trimmed) and that are in stock, in id order. */
export function productTiles(products: readonly (Product & { id: number })[], search: string): CartProduct[] {
  const needle = search.toLowerCase();
  return products.filter((product) => product.currentStock > 0 && lowerName(product).includes(needle));
}

interface ProductGridProps {
  tiles: readonly CartProduct[];
  /** No open shift: every tile is disabled. */
  disabled: boolean;
  onAdd: (product: CartProduct) => void;
}

export const ProductGrid = memo(function ProductGrid({ tiles, disabled, onAdd }: ProductGridProps) {
  const columns = useTileColumns();
  const rows = useMemo(() => {
    const grouped: CartProduct[][] = [];
    for (let start = 0; start < tiles.length; start += columns) grouped.push(tiles.slice(start, start + columns));
    return grouped;
  }, [tiles, columns]);
  if (tiles.length === 0) {
    return (
      <div className="flex flex-col items-center justify-center gap-3 py-16 text-slate-400">
        <ShoppingCart size={44} aria-hidden="true" />
        <p className="font-semibold">Stock Epuisé / Inexistant</p>
      </div>
    );
  }
  return (
    <div data-testid="product-tiles" data-tile-count={tiles.length}>
      <WindowedRows
        rows={rows}
        rowHeight={TILE_HEIGHT + ROW_GAP}
        rowKey={(row) => row[0].id}
        renderRow={(row) => (
          <div className={joinClassNames('grid gap-3', GRID_COLUMNS[columns])} style={{ height: TILE_HEIGHT + ROW_GAP, paddingBottom: ROW_GAP }}>
            {row.map((product) => (
              <ProductTile key={product.id} product={product} disabled={disabled} onAdd={onAdd} />
            ))}
          </div>
        )}
      />
    </div>
  );
});

interface ProductTileProps {
  product: CartProduct;
  disabled: boolean;
  onAdd: (product: CartProduct) => void;
}

const ProductTile = memo(function ProductTile({ product, disabled, onAdd }: ProductTileProps) {
  const low = product.currentStock <= LOW_STOCK_THRESHOLD;
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={() => onAdd(product)}
      className="group flex h-full flex-col overflow-hidden justify-between rounded-2xl border border-orange-200/80 bg-white p-3 text-left shadow-sm transition enabled:hover:-translate-y-0.5 enabled:hover:border-orange-400 enabled:hover:shadow-md disabled:cursor-not-allowed disabled:opacity-50"
    >
      <div className="flex items-start justify-between gap-2">
        <span
          className={joinClassNames(
            'rounded-full px-2 py-0.5 text-[10px] font-bold tracking-wide',
            low ? 'bg-red-50 text-red-600' : 'bg-slate-100 text-slate-500',
          )}
        >
          {`STOCK: ${formatPlainNumber(product.currentStock)}`}
        </span>
        <Plus
          size={18}
          aria-hidden="true"
          className="rounded-full bg-orange-600 p-0.5 text-white opacity-0 transition group-hover:opacity-100"
        />
      </div>
      <div className="mt-2">
        <p className="line-clamp-2 font-bold leading-tight text-orange-950">{product.name}</p>
        <p className="text-[10px] font-semibold uppercase tracking-[0.2em] text-orange-500">{APP_DISPLAY_NAME}</p>
      </div>
      <p className="mt-1 font-mono text-sm font-bold text-orange-700">{formatAriary(product.sellPrice)}</p>
    </button>
  );
});
