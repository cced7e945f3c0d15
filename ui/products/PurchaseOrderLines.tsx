import { memo, useCallback } from 'react';
import { formatAriary, formatPlainNumber, type Product } from '../store';
import { formFieldClass } from '../forms/LabelledField';
import { WindowedChoiceList } from '../lists/WindowedChoiceList';
import { lineTotal, orderTotal, type ProductIndex, type PurchaseOrderLine } from './purchaseOrder';
import { unitLabel } from './units';

const cellField = `${formFieldClass} !px-3 !py-2 text-sm`;
// A chooser as wide as its widest entry would make the engine measure every product name at each
// layout of the table: it gets a width of its own.
const productChooser = `${cellField} !w-[22rem]`;

const productValue = (product: Product) => String(product.id);
const productName = (product: Product) => product.name;

export interface LineActions {
  chooseProduct: (lineId: string, productId: string) => void;
  setQuantity: (lineId: string, text: string) => void;
  setUnitPrice: (lineId: string, text: string) => void;
  remove: (lineId: string) => void;
}

interface LinesTableProps {
  lines: readonly PurchaseOrderLine[];
  products: readonly Product[] | undefined;
  productsById: ProductIndex;
  actions: LineActions;
}

/** The order's editable lines and the running total of all of them. */
export function PurchaseOrderLines({ lines, products, productsById, actions }: LinesTableProps) {
  return (
    <div className="overflow-x-auto rounded-xl border border-orange-100">
      <table className="w-full min-w-[860px] text-sm">
        <thead className="bg-orange-50 text-left text-[11px] font-bold uppercase tracking-wide text-orange-900/80">
          <tr>
            <th className="px-3 py-2">Produit cosmétique</th>
            <th className="px-3 py-2">Stock actuel</th>
            <th className="px-3 py-2">Quantité à commander</th>
            <th className="px-3 py-2">P.U achat</th>
            <th className="px-3 py-2 text-right">Total</th>
            <th className="px-3 py-2" />
          </tr>
        </thead>
        <tbody>
          {lines.map((line) => (
            <LineRow key={line.id} line={line} product={productsById.get(line.productId)} products={products} actions={actions} />
          ))}
        </tbody>
        <tfoot>
          <tr className="border-t border-orange-200 bg-orange-50/60 font-bold text-orange-950">
            <td colSpan={4} className="px-3 py-2 text-right">
              Total bon de commande
            </td>
            <td data-testid="purchase-order-total" className="px-3 py-2 text-right font-mono">
              {formatAriary(orderTotal(lines))}
            </td>
            <td />
          </tr>
        </tfoot>
      </table>
    </div>
  );
}

interface LineRowProps {
  line: PurchaseOrderLine;
  product: Product | undefined;
  products: readonly Product[] | undefined;
  actions: LineActions;
}

// A row draws again only when its own line or product changes, not on every keystroke elsewhere.
const LineRow = memo(function LineRow({ line, product, products, actions }: LineRowProps) {
  const stock = product ? `${formatPlainNumber(product.currentStock)} ${unitLabel(product.unit, product.otherUnit)}` : '—';
  const choose = useCallback((productId: string) => actions.chooseProduct(line.id, productId), [actions, line.id]);
  return (
    <tr className="border-t border-orange-100">
      <td className="px-3 py-2">
        <WindowedChoiceList
          label="Produit cosmétique"
          emptyText="Sélectionner un produit cosmétique..."
          choices={products}
          valueOf={productValue}
          textOf={productName}
          value={line.productId}
          onChoose={choose}
          className={productChooser}
        />
      </td>
      <td className="whitespace-nowrap px-3 py-2 font-mono text-slate-600">{stock}</td>
      <td className="px-3 py-2">
        <input
          aria-label="Quantité à commander"
          type="number"
          min="0"
          step="any"
          className={cellField}
          value={line.quantity}
          onChange={(event) => actions.setQuantity(line.id, event.target.value)}
        />
      </td>
      <td className="px-3 py-2">
        <input
          aria-label="P.U achat"
          type="number"
          min="0"
          step="any"
          className={cellField}
          value={line.unitPrice}
          onChange={(event) => actions.setUnitPrice(line.id, event.target.value)}
        />
      </td>
      <td className="whitespace-nowrap px-3 py-2 text-right font-mono font-semibold text-orange-950">
        {formatAriary(lineTotal(line))}
      </td>
      <td className="px-3 py-2 text-right">
        <button
          type="button"
          onClick={() => actions.remove(line.id)}
          className="rounded-lg border border-red-200 px-3 py-1.5 text-xs font-bold text-red-600 hover:bg-red-50"
        >
          Retirer
        </button>
      </td>
    </tr>
  );
});
