import type { FormEvent } from 'react';
import { TransactionType } from '../store';
import { formFieldClass, LabelledField, LabelledInput } from '../forms/LabelledField';
import type { JournalEntryForm } from './journal';

interface JournalEntryFormPanelProps {
  form: JournalEntryForm;
  onChange: (form: JournalEntryForm) => void;
  onSubmit: () => void;
}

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
        <LabelledField caption="Type">
          <select value={form.type} onChange={(event) => set('type')(event.target.value)} className={formFieldClass}>
            <option value={TransactionType.EXPENSE}>Dépense / Frais</option>
            <option value={TransactionType.INCOME}>Apport / Recette Exceptionnelle</option>
          </select>
        </LabelledField>
        <LabelledInput
          caption="Montant (Ar)"
          type="number"
          step="any"
          required
          value={form.amount}
          onValue={set('amount')}
          placeholder="0"
          extraClassName="font-mono"
        />
        <LabelledInput
          caption="Catégorie"
          required
          value={form.category}
          onValue={set('category')}
          placeholder="Ex: Transport, Loyer, Bonus"
        />
        <LabelledInput
          caption="Description"
          value={form.description}
          onValue={set('description')}
          placeholder="Détails de l'opération"
        />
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
