import { Plus, X } from 'lucide-react';
import { useCallback, useRef, useState } from 'react';
import { db, useStoreQuery, type Product } from '../store';
import { CatalogueTable } from './CatalogueTable';
import { EntryHistory } from './EntryHistory';
import { deleteProduct } from './productDeletion';
import { ProductEditModal } from './ProductEditModal';
import { ProductEntryForm } from './ProductEntryForm';
import { PurchaseOrderBuilder } from './PurchaseOrderBuilder';

/** The "products" tab: catalogue, entry form, edit modal, purchase order and entry history. */
export function ProductsScreen() {
  const products = useStoreQuery(() => db.products.toArray(), []).value;
  const movements = useStoreQuery(() => db.stockMovements.orderBy('date').reverse().toArray(), []).value;
  const [entryOpen, setEntryOpen] = useState(false);
  const [editing, setEditing] = useState<(Product & { id: number }) | undefined>();

  // Row actions stay the same functions across renders so that unchanged rows are not redrawn.
  const productsRef = useRef(products);
  productsRef.current = products;
  const onDelete = useCallback((productId: number) => {
    void deleteProduct(productId, productsRef.current);
  }, []);
  const closeEntry = useCallback(() => setEntryOpen(false), []);
  const closeEdit = useCallback(() => setEditing(undefined), []);

  return (
    <div className="space-y-5">
      {editing && <ProductEditModal product={editing} products={products} onClose={closeEdit} />}
      <header className="flex flex-wrap items-end justify-between gap-3">
        <div>
          <div className="text-[11px] font-bold uppercase tracking-[0.2em] text-orange-600">
            Cosmétiques • Stock • Inventaire
          </div>
          <h2 className="text-2xl font-black tracking-tight text-orange-950">GESTION DES PRODUITS</h2>
        </div>
        <button
          type="button"
          onClick={() => setEntryOpen((open) => !open)}
          className={
            entryOpen
              ? 'inline-flex items-center gap-2 rounded-xl border border-orange-300 bg-white px-4 py-2 text-sm font-bold text-orange-900 shadow-sm hover:bg-orange-50'
              : 'inline-flex items-center gap-2 rounded-xl bg-orange-600 px-4 py-2 text-sm font-bold text-white shadow-sm hover:bg-orange-700'
          }
        >
          {entryOpen ? <X size={16} /> : <Plus size={16} />}
          {entryOpen ? 'Annuler' : 'Nouveau Cosmétique'}
        </button>
      </header>
      {entryOpen && <ProductEntryForm products={products} onClose={closeEntry} />}
      {/* The purchase order builder goes here, with the live product list. */}
      <PurchaseOrderBuilder products={products} />
      <CatalogueTable products={products} onEdit={setEditing} onDelete={onDelete} />
      <EntryHistory movements={movements} products={products} />
    </div>
  );
}
