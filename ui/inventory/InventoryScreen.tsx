import { ClipboardList } from 'lucide-react';
import { useIndexOrder } from '../store';
import { AutomaticInventorySection } from './AutomaticInventorySection';
import { ManualInventoryHistory } from './ManualInventoryHistory';
import { ManualInventorySection } from './ManualInventorySection';

const NO_PRODUCTS: readonly never[] = [];

/** The automatic inventory of the stock on hand, the manual inventory form and its history. */
export function InventoryScreen() {
  // One read of the catalogue in name order serves the list and the form's name suggestions.
  const products = useIndexOrder('products', 'name').value ?? NO_PRODUCTS;
  return (
    <div className="space-y-6">
      <header className="flex items-center gap-3">
        <span className="flex h-11 w-11 items-center justify-center rounded-xl bg-orange-600 text-white shadow-sm">
          <ClipboardList size={22} />
        </span>
        <div>
          <h2 className="text-2xl font-black tracking-tight text-orange-950">INVENTAIRE</h2>
          <p className="text-sm text-orange-900/70">Inventaire automatique du stock et inventaires manuels programmés.</p>
        </div>
      </header>
      <AutomaticInventorySection products={products} />
      <ManualInventorySection products={products} />
      <ManualInventoryHistory />
    </div>
  );
}
