import { FileText, Plus, Save, Trash2 } from 'lucide-react';
import { useId, useMemo, useRef, useState, type FormEvent } from 'react';
import { formFieldClass, LabelledField, LabelledInput } from '../forms/LabelledField';
import type { StoredRecord } from '../store';
import { initialManualInventoryForm, newCountLine, saveManualInventory, type CountLine, type ManualInventoryForm } from './manualInventory';
import { exportManualInventoryPdf } from './manualInventoryPdf';
import { QuantityField } from './QuantityField';

const lineFieldClass =
  'w-full rounded-lg border border-orange-200 bg-white px-3 py-2 text-sm text-orange-950 outline-none transition focus:border-orange-400 focus:ring-2 focus:ring-orange-100';
const lineCaptionClass = 'mb-1 block text-[11px] font-semibold text-slate-500';

/** The form of a counting inventory: its header fields, its lines and notes, its report and its save. */
export function ManualInventorySection({ products }: { products: readonly StoredRecord<'products'>[] }) {
  const [form, setForm] = useState<ManualInventoryForm>(initialManualInventoryForm);
  const saving = useRef(false);
  const dateField = useRef<HTMLInputElement>(null);
  const suggestions = useId();
  // The catalogue's names as suggestions: a few thousand options, made only once a product field
  // is first entered and then kept, so that neither opening the tab nor each keystroke in the
  // form builds them again.
  const [suggesting, setSuggesting] = useState(false);
  const suggestionOptions = useMemo(
    () => (suggesting ? products.map((product) => <option key={product.id} value={product.name} />) : null),
    [products, suggesting],
  );

  const set = <K extends keyof ManualInventoryForm>(field: K) => (value: ManualInventoryForm[K]) =>
    setForm((current) => ({ ...current, [field]: value }));
  const setLine = (id: string, change: Partial<CountLine>) =>
    setForm((current) => ({ ...current, lines: current.lines.map((line) => (line.id === id ? { ...line, ...change } : line)) }));
  const removeLine = (id: string) =>
    setForm((current) => (current.lines.length > 1 ? { ...current, lines: current.lines.filter((line) => line.id !== id) } : current));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (saving.current) return;
    saving.current = true;
    try {
      if ((await saveManualInventory(form)) === 'saved') setForm(initialManualInventoryForm());
    } finally {
      saving.current = false;
    }
  };

  const printForm = () => {
    // A report needs its day, as a save does: the date field marks itself.
    if (form.date === '') {
      dateField.current?.reportValidity();
      return;
    }
    void exportManualInventoryPdf(form);
  };

  return (
    <section className="rounded-2xl border border-orange-200/80 bg-white shadow-sm">
      <div className="border-b border-orange-100 p-5">
        <h3 className="text-lg font-bold text-orange-950">Inventaire manuel</h3>
        <p className="text-sm text-orange-900/70">Inventaire programmé et rempli par l&apos;utilisateur, avec sauvegarde et PDF A4 imprimable.</p>
      </div>
      <form onSubmit={(event) => void submit(event)} className="space-y-5 p-5">
        <div className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-4">
          <LabelledField caption="Date de l'inventaire">
            <input ref={dateField} type="date" required value={form.date} onChange={(event) => set('date')(event.target.value)} className={formFieldClass} />
          </LabelledField>
          <LabelledInput caption="Titre" value={form.title} onValue={set('title')} />
          <LabelledInput caption="Responsable" placeholder="Nom du responsable" value={form.responsible} onValue={set('responsible')} />
          <LabelledInput caption="Motif" placeholder="Contrôle, fin de mois..." value={form.reason} onValue={set('reason')} />
        </div>

        <div className="space-y-3 rounded-xl border border-orange-100 bg-orange-50/40 p-4">
          <div className="flex items-center justify-between gap-3">
            <h4 className="font-bold text-orange-950">Lignes de comptage</h4>
            <button
              type="button"
              onClick={() => setForm((current) => ({ ...current, lines: [...current.lines, newCountLine()] }))}
              className="flex items-center gap-1.5 rounded-lg border border-orange-300 bg-white px-3 py-1.5 text-xs font-bold text-orange-800 transition hover:bg-orange-50"
            >
              <Plus size={14} />
              Ajouter une ligne
            </button>
          </div>
          <datalist id={suggestions}>{suggestionOptions}</datalist>
          {form.lines.map((line, index) => (
            <div key={line.id} data-testid="count-line" className="grid grid-cols-[minmax(0,2fr)_minmax(0,1fr)_minmax(0,1fr)_minmax(0,2fr)_auto] items-end gap-3">
              <label className="block">
                <span className={lineCaptionClass}>Produit cosmétique</span>
                <input
                  type="text"
                  list={suggestions}
                  onFocus={() => setSuggesting(true)}
                  value={line.productName}
                  placeholder={`Produit cosmétique ${index + 1}`}
                  onChange={(event) => setLine(line.id, { productName: event.target.value })}
                  className={lineFieldClass}
                />
              </label>
              <label className="block">
                <span className={lineCaptionClass}>Stock théorique</span>
                <QuantityField
                  label={`Stock théorique ${index + 1}`}
                  value={line.theoreticalQuantity}
                  onValue={(value) => setLine(line.id, { theoreticalQuantity: value })}
                  className={lineFieldClass}
                />
              </label>
              <label className="block">
                <span className={lineCaptionClass}>Stock compté</span>
                <QuantityField
                  label={`Stock compté ${index + 1}`}
                  value={line.countedQuantity}
                  onValue={(value) => setLine(line.id, { countedQuantity: value })}
                  className={lineFieldClass}
                />
              </label>
              <label className="block">
                <span className={lineCaptionClass}>Observation</span>
                <input
                  type="text"
                  value={line.observation}
                  placeholder="Écart, cassé, perdu..."
                  onChange={(event) => setLine(line.id, { observation: event.target.value })}
                  className={lineFieldClass}
                />
              </label>
              <button
                type="button"
                aria-label={`Supprimer la ligne ${index + 1}`}
                title="Supprimer la ligne"
                disabled={form.lines.length === 1}
                onClick={() => removeLine(line.id)}
                className="mb-0.5 rounded-lg p-2 text-slate-400 transition hover:bg-red-50 hover:text-red-600 disabled:cursor-not-allowed disabled:opacity-40 disabled:hover:bg-transparent disabled:hover:text-slate-400"
              >
                <Trash2 size={16} />
              </button>
            </div>
          ))}
        </div>

        <LabelledField caption="Notes générales">
          <textarea
            rows={3}
            value={form.notes}
            placeholder="Remarques générales de l'inventaire..."
            onChange={(event) => set('notes')(event.target.value)}
            className={formFieldClass}
          />
        </LabelledField>

        <div className="flex flex-wrap justify-end gap-3">
          <button
            type="button"
            onClick={printForm}
            className="flex items-center gap-2 rounded-xl border border-orange-300 bg-white px-4 py-2.5 text-sm font-bold text-orange-900 shadow-sm transition hover:bg-orange-50"
          >
            <FileText size={16} />
            Générer un PDF de l&apos;inventaire
          </button>
          <button type="submit" className="flex items-center gap-2 rounded-xl bg-orange-600 px-5 py-2.5 text-sm font-bold text-white shadow-sm transition hover:bg-orange-700">
            <Save size={16} />
            Enregistrer l&apos;inventaire manuel
          </button>
        </div>
      </form>
    </section>
  );
}
