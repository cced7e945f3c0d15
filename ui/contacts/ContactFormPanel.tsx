import type { FormEvent } from 'react';
import { ContactType } from '../store';
import type { ContactForm } from './contactActions';

interface ContactFormPanelProps {
  form: ContactForm;
  editing: boolean;
  onChange: (form: ContactForm) => void;
  onSubmit: () => void;
}

const FIELD_CLASS =
  'w-full rounded-xl border border-orange-200/80 bg-white px-4 py-2.5 text-orange-950 outline-none transition focus:border-orange-400 focus:bg-white focus:ring-2 focus:ring-orange-100';
const LABEL_CLASS = 'mb-1.5 block text-sm font-semibold text-slate-600';

export function ContactFormPanel({ form, editing, onChange, onSubmit }: ContactFormPanelProps) {
  const set = (field: keyof ContactForm) => (value: string) => onChange({ ...form, [field]: value });
  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <form onSubmit={submit} className="rounded-2xl border border-orange-200/80 bg-white p-6 shadow-sm">
      <h3 className="mb-5 text-lg font-bold text-orange-950">
        {editing ? 'Modifier le contact' : 'Ajouter un nouveau contact'}
      </h3>
      <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
        <label className="block">
          <span className={LABEL_CLASS}>Nom / Raison Sociale</span>
          <input
            type="text"
            required
            value={form.name}
            onChange={(event) => set('name')(event.target.value)}
            placeholder="Ex: Parfumerie Lumière SARL"
            className={FIELD_CLASS}
          />
        </label>
        <label className="block">
          <span className={LABEL_CLASS}>Type de Contact</span>
          <select value={form.type} onChange={(event) => set('type')(event.target.value)} className={FIELD_CLASS}>
            <option value={ContactType.CUSTOMER}>Client</option>
            <option value={ContactType.SUPPLIER}>Fournisseur</option>
          </select>
        </label>
        <label className="block">
          <span className={LABEL_CLASS}>Téléphone</span>
          <input
            type="text"
            value={form.phone}
            onChange={(event) => set('phone')(event.target.value)}
            placeholder="03X XX XXX XX"
            className={FIELD_CLASS}
          />
        </label>
        <label className="block">
          <span className={LABEL_CLASS}>Adresse</span>
          <input
            type="text"
            value={form.address}
            onChange={(event) => set('address')(event.target.value)}
            placeholder="Ex: Anosibe"
            className={FIELD_CLASS}
          />
        </label>
      </div>
      <div className="mt-5 flex justify-end">
        <button
          type="submit"
          className="rounded-xl bg-orange-600 px-6 py-2.5 font-semibold text-white shadow-sm transition hover:bg-orange-700"
        >
          {editing ? 'Mettre à jour' : 'Enregistrer le Contact'}
        </button>
      </div>
    </form>
  );
}
