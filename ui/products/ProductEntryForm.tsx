import { useMemo, useState } from 'react';
import { formatAriary, ProductUnit, todayIsoDate, type Product } from '../store';
import { FIELD_CLASSES, LabelledField } from '../forms/LabelledField';
import { fieldNumber, saveProductEntry } from './productEntry';
import { UnitChooser } from './UnitChooser';
import { useGuardedSubmit } from '../forms/useGuardedSubmit';
import type { UnitChoice } from './units';

export interface ProductEntryFormProps {
  /** The live product list in id order, absent while it loads. */
  products: readonly Product[] | undefined;
  onClose: () => void;
}

/** Goods coming in: a new product with its opening stock, or a restock of a known name. */
export function ProductEntryForm({ products, onClose }: ProductEntryFormProps) {
  const [entryDay, setEntryDay] = useState(todayIsoDate);
  const [name, setName] = useState('');
  const [unit, setUnit] = useState<UnitChoice>({ unit: ProductUnit.UNIT, label: '' });
  const [quantity, setQuantity] = useState('');
  const [buyPrice, setBuyPrice] = useState('');
  const [sellPrice, setSellPrice] = useState('');

  const stockMargin = useMemo(
    () => (products ?? []).reduce((sum, p) => sum + (p.sellPrice - p.buyPrice) * p.currentStock, 0),
    [products],
  );
  const entryMargin = (fieldNumber(sellPrice) - fieldNumber(buyPrice)) * fieldNumber(quantity);
  const listReady = products !== undefined;

  const { saving, submit } = useGuardedSubmit(async () => {
    const values = { entryDay, name, unit: unit.unit, unitLabel: unit.label, quantity, buyPrice, sellPrice };
    if (await saveProductEntry(values, products)) onClose();
  });


  return (
    <form
      onSubmit={submit}
      aria-label="Nouveau produit cosmétique / Approvisionnement existant"
      className="rounded-2xl border border-orange-200 bg-white/95 p-5 shadow-sm"
    >
      <h3 className="mb-4 text-sm font-bold uppercase tracking-wide text-orange-900">
        Nouveau produit cosmétique / Approvisionnement existant
      </h3>
      <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
        <LabelledField look="compact" caption="Date d'Entrée">
          <input
            type="date"
            required
            className={FIELD_CLASSES.compact}
            value={entryDay}
            onChange={(event) => setEntryDay(event.target.value)}
          />
        </LabelledField>
        <LabelledField look="compact" caption="Dénomination du produit cosmétique" className="md:col-span-2">
          <input
            type="text"
            required
            autoFocus
            className={FIELD_CLASSES.compact}
            placeholder="Ex: Crème visage, parfum, savon, lotion"
            value={name}
            onChange={(event) => setName(event.target.value)}
          />
        </LabelledField>
        <UnitChooser caption="Unité de Mesure" value={unit} onChange={setUnit} products={products} />
        <LabelledField look="compact" caption="Quantité initiale (> 0)">
          <input
            type="number"
            step="any"
            min="0.000001"
            required
            className={FIELD_CLASSES.compact}
            placeholder="Quantité > 0"
            value={quantity}
            onChange={(event) => setQuantity(event.target.value)}
          />
        </LabelledField>
        <LabelledField look="compact" caption="P.U Achat (Ar)">
          <input
            type="number"
            step="any"
            required
            className={FIELD_CLASSES.compact}
            placeholder="Prix de revient"
            value={buyPrice}
            onChange={(event) => setBuyPrice(event.target.value)}
          />
        </LabelledField>
        <LabelledField look="compact" caption="P.U Vente (Ar)">
          <input
            type="number"
            step="any"
            required
            className={FIELD_CLASSES.compact}
            placeholder="Prix public"
            value={sellPrice}
            onChange={(event) => setSellPrice(event.target.value)}
          />
        </LabelledField>
      </div>
      <div className="mt-5 flex flex-wrap items-center gap-4 rounded-xl bg-orange-50 px-4 py-3">
        <Figure caption="Marge totale du produit cosmétique" value={formatAriary(entryMargin)} />
        <Figure
          caption="Marge totale de tous les produits cosmétiques"
          value={formatAriary(stockMargin + entryMargin)}
        />
        <div className="ml-auto flex gap-2">
          <button
            type="button"
            onClick={onClose}
            className="rounded-lg border border-orange-300 bg-white px-4 py-2 text-sm font-semibold text-slate-600 hover:bg-orange-50"
          >
            Annuler
          </button>
          <button
            type="submit"
            disabled={!listReady || saving}
            title={listReady ? undefined : 'Chargement de la liste des produits cosmétiques…'}
            className="rounded-lg bg-orange-600 px-4 py-2 text-sm font-bold text-white shadow-sm hover:bg-orange-700 disabled:cursor-not-allowed disabled:opacity-50"
          >
            Valider / Ajouter au stock
          </button>
        </div>
      </div>
    </form>
  );
}

function Figure({ caption, value }: { caption: string; value: string }) {
  return (
    <div>
      <div className="text-[11px] font-bold uppercase tracking-wide text-orange-800/80">{caption}</div>
      <div className="font-mono text-lg font-bold text-orange-950">{value}</div>
    </div>
  );
}
