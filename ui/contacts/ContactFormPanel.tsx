import type { FormEvent } from 'react';
import { ContactType } from '../store';
import { formFieldClass, LabelledField, LabelledInput } from '../forms/LabelledField';
import type { ContactForm } from './contactActions';

interface ContactFormPanelProps {
  form: ContactForm;
  editing: boolean;
  onChange: (form: ContactForm) => void;
  onSubmit: () => void;
}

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
        <LabelledInput
          caption="Nom / Raison Sociale"
          required
          value={form.name}
          onValue={set('name')}
          placeholder="Ex: Parfumerie Lumière SARL"
        />
        <LabelledField caption="Type de Contact">
          <select value={form.type} onChange={(event) => set('type')(event.target.value)} className={formFieldClass}>
            <option value={ContactType.CUSTOMER}>Client</option>
            <option value={ContactType.SUPPLIER}>Fournisseur</option>
          </select>
        </LabelledField>
        <LabelledInput caption="Téléphone" value={form.phone} onValue={set('phone')} placeholder="03X XX XXX XX" />
        <LabelledInput caption="Adresse" value={form.address} onValue={set('address')} placeholder="Ex: Anosibe" />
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
