import type { FormEvent } from 'react';
import { TransactionType } from '../store';
import type { JournalEntryForm } from './journal';

interface JournalEntryFormPanelProps {
  form: JournalEntryForm;
  onChange: (form: JournalEntryForm) => void;
  onSubmit: () => void;
}

const FIELD_CLASS =
  'w-full rounded-xl border border-orange-200/80 bg-white px-4 py-2.5 text-orange-950 outline-none transition focus:border-orange-400 focus:bg-white focus:ring-2 focus:ring-orange-100';
const LABEL_CLASS = 'mb-1.5 block text-sm font-semibold text-slate-600';

/** The manual entry form; the browser's own field checks (required, number) run before submit. */
export function JournalEntryFormPanel({ form, onChange, onSubmit }: JournalEntryFormPanelProps) {
  const set = (field: keyof JournalEntryForm) => (value: string) => onChange({ ...form, [field]: value });
  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <form onSubmit={submit} className="rounded-2xl border border-orange-200/80 bg-white p-6 shadow-sm">
      <h3 className="mb-5 text-lg font-bold text-orange-950">Nouvelle Transaction Financière</h3>
      <div className="grid grid-cols-1 gap-4 md:grid-cols-2 lg:grid-cols-4">
        <label className="block">
          <span className={LABEL_CLASS}>Type</span>
          <select value={form.type} onChange={(event) => set('type')(event.target.value)} className={FIELD_CLASS}>
            <option value={TransactionType.EXPENSE}>Dépense / Frais</option>
            <option value={TransactionType.INCOME}>Apport / Recette Exceptionnelle</option>
          </select>
        </label>
        <label className="block">
          <span className={LABEL_CLASS}>Montant (Ar)</span>
          <input
            type="number"
            step="any"
            required
            value={form.amount}
            onChange={(event) => set('amount')(event.target.value)}
            placeholder="0"
            className={`${FIELD_CLASS} font-mono`}
          />
        </label>
        <label className="block">
          <span className={LABEL_CLASS}>Catégorie</span>
          <input
            type="text"
            required
            value={form.category}
            onChange={(event) => set('category')(event.target.value)}
            placeholder="Ex: Transport, Loyer, Bonus"
            className={FIELD_CLASS}
          />
        </label>
        <label className="block">
          <span className={LABEL_CLASS}>Description</span>
          <input
            type="text"
            value={form.description}
            onChange={(event) => set('description')(event.target.value)}
            placeholder="Détails de l'opération"
            className={FIELD_CLASS}
          />
        </label>
      </div>
      <div className="mt-5 flex justify-end">
        <button
          type="submit"
          className="rounded-xl bg-orange-600 px-6 py-2.5 font-semibold text-white shadow-sm transition hover:bg-orange-700"
        >
          Enregistrer
        </button>
      </div>
    </form>
  );
}
