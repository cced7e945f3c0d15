import { memo } from 'react';
import { Minus, Plus, ShoppingCart, Trash2 } from 'lucide-react';
import { RowActionButton } from '../lists/RowActionButton';
import { formatAriary, formatPlainNumber } from '../store';
import { canIncrease, type Cart, type CartLine } from './cart';

interface CartLinesProps {
  cart: Cart;
  onRemove: (rowId: string) => void;
  onDecrease: (rowId: string) => void;
  onIncrease: (rowId: string) => void;
}

/** The invoice's lines, in the order they were made, or "Facture Vide". */
export const CartLines = memo(function CartLines({ cart, onRemove, onDecrease, onIncrease }: CartLinesProps) {
  if (cart.length === 0) {
    return (
      <div className="flex flex-col items-center justify-center gap-2 py-10 text-slate-400">
        <ShoppingCart size={36} aria-hidden="true" />
        <p className="font-semibold">Facture Vide</p>
      </div>
    );
  }
  return (
    <ol className="space-y-2" aria-label="Lignes de la facture">
      {cart.map((line, index) => (
        <CartLineRow
          key={line.rowId}
          line={line}
          number={index + 1}
          increasable={canIncrease(cart, line)}
          onRemove={onRemove}
          onDecrease={onDecrease}
          onIncrease={onIncrease}
        />
      ))}
    </ol>
  );
});

interface CartLineRowProps {
  line: CartLine;
  number: number;
  increasable: boolean;
  onRemove: (rowId: string) => void;
  onDecrease: (rowId: string) => void;
  onIncrease: (rowId: string) => void;
}

const smallButton =
  'flex h-7 w-7 items-center justify-center rounded-lg border border-orange-200 bg-white text-orange-800 transition hover:bg-orange-50 disabled:cursor-not-allowed disabled:opacity-40';

const CartLineRow = memo(function CartLineRow({ line, number, increasable, onRemove, onDecrease, onIncrease }: CartLineRowProps) {
  return (
    <li data-testid="cart-line" className="rounded-xl border border-orange-100 bg-orange-50/40 p-2.5">
      <div className="flex items-start justify-between gap-2">
        <div className="min-w-0">
          <p className="truncate text-sm font-bold text-orange-950">{`${number}. ${line.name}`}</p>
          <p className="text-[10px] text-slate-500">
            {`1 clic = 1 ligne • Qté ajustable • Stock max: ${formatPlainNumber(line.stock)}`}
          </p>
        </div>
        <RowActionButton label="Supprimer cette ligne" kind="delete" size="line" icon={Trash2} onClick={() => onRemove(line.rowId)} />
      </div>
      <div className="mt-2 flex items-end justify-between gap-2">
        <div className="flex items-center gap-1.5">
          <button
            type="button"
            title={line.quantity <= 1 ? 'Retirer cette ligne' : 'Diminuer la quantité'}
            aria-label={line.quantity <= 1 ? 'Retirer cette ligne' : 'Diminuer la quantité'}
            onClick={() => onDecrease(line.rowId)}
            className={smallButton}
          >
            <Minus size={14} />
          </button>
          <span data-testid="cart-quantity" className="min-w-[2ch] text-center font-mono font-bold text-orange-950">
            {formatPlainNumber(line.quantity)}
          </span>
          <button
            type="button"
            title="Augmenter la quantité"
            aria-label="Augmenter la quantité"
            disabled={!increasable}
            onClick={() => onIncrease(line.rowId)}
            className={smallButton}
          >
            <Plus size={14} />
          </button>
        </div>
        <div className="text-right">
          <p className="font-mono text-sm font-bold text-orange-950">{formatAriary(line.price * line.quantity)}</p>
          <p className="font-mono text-[10px] text-slate-500">{`PU: ${formatAriary(line.price)}`}</p>
        </div>
      </div>
    </li>
  );
});
