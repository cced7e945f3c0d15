import { X } from 'lucide-react';
import { useState } from 'react';
import { formatAriary, formatPlainNumber, joinClassNames, todayIsoDate, type Product } from '../store';
import { CAPTION_CLASSES, FIELD_CLASSES, LabelledField } from '../forms/LabelledField';
import { editedTotal, saveProductEdit } from './productEdit';
import { fieldNumber } from './productEntry';
import { stockOf } from './stockMovements';
import { UnitChooser } from './UnitChooser';
import { useGuardedSubmit } from '../forms/useGuardedSubmit';
import type { UnitChoice } from './units';

export interface ProductEditModalProps {
  /** The product as it was when the modal was opened; every figure is computed from it. */
  product: Product & { id: number };
  /** The live product list, absent while it loads. */
  products: readonly Product[] | undefined;
  onClose: () => void;
}

const isNumberText = (text: string) => text.trim() !== '' && !Number.isNaN(Number(text));

/** Name, prices and unit of a product, and its real stock set by a typed change. */
export function ProductEditModal({ product, products, onClose }: ProductEditModalProps) {
  const [day, setDay] = useState(todayIsoDate);
  const [change, setChange] = useState('0');
  const [name, setName] = useState(product.name);
  const [buyPrice, setBuyPrice] = useState(() => formatPlainNumber(product.buyPrice));
  const [sellPrice, setSellPrice] = useState(() => formatPlainNumber(product.sellPrice));
  const [unit, setUnit] = useState<UnitChoice>({ unit: product.unit, label: product.otherUnit ?? '' });
  const [error, setError] = useState('');

  const oldStock = stockOf(product);
  const total = editedTotal(oldStock, change);
  const unitMargin = fieldNumber(sellPrice) - fieldNumber(buyPrice);
  const marginGood = isNumberText(buyPrice) && isNumberText(sellPrice) && unitMargin >= 0;

  const { saving, submit } = useGuardedSubmit(async () => {
    const values = { day, change, name, buyPrice, sellPrice, unit: unit.unit, unitLabel: unit.label };
    const result = await saveProductEdit(product, values, products);
    if (result.refusal !== undefined) setError(result.refusal);
    if (result.saved) onClose();
  });


  return (
    <div className="overlay-backdrop">
      <form
        role="dialog"
        aria-modal="true"
        aria-label={`Modification ${product.name}`}
        onSubmit={submit}
        className="overlay-panel w-full max-w-2xl rounded-2xl bg-white shadow-2xl"
      >
        <div className="flex items-start justify-between gap-4 border-b border-slate-200 px-6 py-4">
          <div className="min-w-0">
            <div className="text-[11px] font-bold uppercase tracking-wide text-orange-600">Modification</div>
            <h3 className="truncate text-lg font-bold text-slate-800">{product.name}</h3>
          </div>
          <button
            type="button"
            onClick={onClose}
            aria-label="Fermer"
            className="rounded-lg p-1.5 text-slate-500 hover:bg-slate-100 hover:text-slate-800"
          >
            <X size={20} />
          </button>
        </div>
        <div className="space-y-4 px-6 py-5">
          <p className="rounded-lg bg-amber-50 px-3 py-2 text-xs text-amber-800">
            Cette fenêtre sert désormais à gérer le produit cosmétique et son stock réel : vous pouvez modifier ici la
            quantité, y compris la mettre à 0 si le produit cosmétique est épuisé.
          </p>
          <div className="rounded-xl border border-slate-200 p-4">
            <div className="grid grid-cols-2 gap-4 sm:grid-cols-4">
              <LabelledField look="compact" caption="Date nouvelle entrée">
                <input type="date" required className={FIELD_CLASSES.compact} value={day}
                  onChange={(event) => setDay(event.target.value)} />
              </LabelledField>
              <ReadOnly caption="Ancien stock" value={formatPlainNumber(oldStock)} />
              <LabelledField look="compact" caption="Qté ajoutée / retirée">
                <input type="number" step="any" required className={FIELD_CLASSES.compact}
                  placeholder="Ex: 10 ou -3" value={change} onChange={(event) => setChange(event.target.value)} />
              </LabelledField>
              <ReadOnly
                caption="Total"
                value={Number.isFinite(total) ? formatPlainNumber(total) : '—'}
                tone={total < 0 ? 'bad' : 'good'}
              />
            </div>
            <p className="mt-3 text-[11px] leading-snug text-slate-500">
              Le total calculé sera le stock affiché dans le tableau. Une valeur positive crée une nouvelle ligne séparée
              dans l’historique à la date choisie. Une valeur négative sert seulement à corriger/retirer du stock.
            </p>
          </div>
          <div className="grid grid-cols-1 gap-4 sm:grid-cols-2">
            <div className="sm:col-span-2">
              <LabelledField look="compact" caption="Nom du produit cosmétique">
                <input type="text" required className={FIELD_CLASSES.compact} value={name}
                  onChange={(event) => setName(event.target.value)} />
              </LabelledField>
            </div>
            <LabelledField look="compact" caption="P.U Achat (Ar)">
              <input type="number" step="any" required className={FIELD_CLASSES.compact} value={buyPrice}
                onChange={(event) => setBuyPrice(event.target.value)} />
            </LabelledField>
            <LabelledField look="compact" caption="P.U Vente (Ar)">
              <input type="number" step="any" required className={FIELD_CLASSES.compact} value={sellPrice}
                onChange={(event) => setSellPrice(event.target.value)} />
            </LabelledField>
            <UnitChooser caption="Unité de mesure" value={unit} onChange={setUnit} products={products} />
          </div>
          <div className="flex items-center justify-between rounded-lg bg-slate-50 px-3 py-2 text-sm">
            <span className="font-semibold text-slate-600">Marge unitaire</span>
            <span className={joinClassNames('font-mono font-bold', marginGood ? 'text-emerald-600' : 'text-red-600')}>
              {formatAriary(unitMargin)}
            </span>
          </div>
          {error !== '' && (
            <p role="alert" className="rounded-lg border border-red-200 bg-red-50 px-3 py-2 text-sm font-semibold text-red-700">
              {error}
            </p>
          )}
        </div>
        <div className="flex justify-end gap-2 border-t border-slate-200 px-6 py-4">
          <button type="button" onClick={onClose}
            className="rounded-lg border border-orange-300 bg-white px-4 py-2 text-sm font-semibold text-slate-600 hover:bg-orange-50">
            Annuler
          </button>
          <button type="submit" disabled={saving}
            className="rounded-lg bg-orange-600 px-4 py-2 text-sm font-bold text-white shadow-sm hover:bg-orange-700 disabled:cursor-not-allowed disabled:opacity-50">
            Enregistrer les modifications
          </button>
        </div>
      </form>
    </div>
  );
}

function ReadOnly({ caption, value, tone }: { caption: string; value: string; tone?: 'good' | 'bad' }) {
  const colour = tone === 'bad' ? 'text-red-600' : tone === 'good' ? 'text-emerald-600' : 'text-slate-800';
  return (
    <div>
      <div className={CAPTION_CLASSES.compact}>{caption}</div>
      <output aria-label={caption} className={joinClassNames('block py-2 font-mono text-lg font-bold', colour)}>
        {value}
      </output>
    </div>
  );
}
