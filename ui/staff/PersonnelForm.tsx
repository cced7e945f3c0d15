import { useRef, useState, type ChangeEvent, type FormEvent, type ReactNode } from 'react';
import { Briefcase, Check, IdCard, MapPin, Pencil, Phone, UserPlus } from 'lucide-react';
import { formFieldClass } from '../forms/LabelledField';
import type { PersonnelMember } from '../store';
import { formValuesOf, savePersonnelMember, type PersonnelFormValues } from './personnel';
import { PERSONNEL_ROLES } from './roles';

interface PersonnelFormProps {
  /** The member to edit; none for a new member. */
  existing?: PersonnelMember;
  onSave: () => void;
  onCancel: () => void;
}

const RequiredMark = () => <span className="ml-0.5 text-red-600">*</span>;
const Optional = () => <span className="ml-1 font-normal text-slate-400">(optionnel)</span>;

function Field({ icon, caption, children }: { icon?: ReactNode; caption: ReactNode; children: ReactNode }) {
  return (
    <label className="block">
      <span className="mb-1.5 flex items-center gap-1.5 text-sm font-semibold text-slate-600">
        {icon}
        <span>{caption}</span>
      </span>
      {children}
    </label>
  );
}

/** Adding or editing one staff member. The screen mounts it afresh each time it opens. */
export function PersonnelForm({ existing, onSave, onCancel }: PersonnelFormProps) {
  const [values, setValues] = useState<PersonnelFormValues>(() => formValuesOf(existing));
  const [error, setError] = useState('');
  const saving = useRef(false);
  const editing = existing !== undefined;

  const set = (field: keyof PersonnelFormValues) => (event: ChangeEvent<HTMLInputElement | HTMLSelectElement>) => {
    const { value } = event.target;
    setValues((current) => ({ ...current, [field]: value }));
  };

  const submit = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (saving.current) return;
    saving.current = true;
    try {
      const outcome = await savePersonnelMember(values, existing);
      if (outcome.saved) onSave();
      else if (outcome.error) setError(outcome.error);
    } finally {
      saving.current = false;
    }
  };

  const knownRole = (PERSONNEL_ROLES as readonly string[]).includes(values.poste);
  return (
    <form noValidate onSubmit={(event) => void submit(event)}
      className="space-y-5 rounded-2xl border border-orange-200/80 bg-white p-6 shadow-sm">
      <h3 className="flex items-center gap-2 text-lg font-bold text-orange-950">
        {editing ? <Pencil size={18} aria-hidden="true" /> : <UserPlus size={18} aria-hidden="true" />}
        {editing ? 'Modifier le membre' : 'Ajouter un membre'}
      </h3>

      <fieldset className="space-y-3">
        <legend className="mb-2 text-xs font-bold uppercase tracking-widest text-orange-700">Identité</legend>
        <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
          <Field caption={<>Prénom<RequiredMark /></>}>
            <input type="text" autoFocus value={values.firstName} onChange={set('firstName')} placeholder="Prénom"
              className={formFieldClass} />
          </Field>
          <Field caption={<>Nom<RequiredMark /></>}>
            <input type="text" value={values.lastName} onChange={set('lastName')} placeholder="Nom de famille"
              className={formFieldClass} />
          </Field>
          <Field icon={<Briefcase size={14} aria-hidden="true" />} caption={<>Poste<RequiredMark /></>}>
            <select value={values.poste} onChange={set('poste')} className={formFieldClass}>
              {/* A stored role outside the list stays chosen until another one is picked. */}
              {!knownRole && <option value={values.poste} hidden>{values.poste}</option>}
              {PERSONNEL_ROLES.map((role) => (
                <option key={role} value={role}>{role}</option>
              ))}
            </select>
          </Field>
        </div>
      </fieldset>

      <fieldset className="space-y-3">
        <legend className="mb-2 text-xs font-bold uppercase tracking-widest text-orange-700">Coordonnées</legend>
        <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
          <Field icon={<IdCard size={14} aria-hidden="true" />} caption={<>CIN<Optional /></>}>
            <input type="text" value={values.cin} onChange={set('cin')} placeholder="Numéro CIN" className={formFieldClass} />
          </Field>
          <Field icon={<Phone size={14} aria-hidden="true" />} caption={<>Téléphone<Optional /></>}>
            <input type="text" value={values.phone} onChange={set('phone')} placeholder="+261 34 XX XXX XX"
              className={formFieldClass} />
          </Field>
          <Field icon={<MapPin size={14} aria-hidden="true" />} caption={<>Adresse<RequiredMark /></>}>
            <input type="text" value={values.address} onChange={set('address')} placeholder="Adresse complète"
              className={formFieldClass} />
          </Field>
        </div>
      </fieldset>

      <p className="text-xs text-slate-500">
        <RequiredMark /> Obligatoires. Les autres champs sont optionnels.
      </p>
      {error !== '' && (
        <p role="alert" className="rounded-xl border border-yellow-200 bg-yellow-50 px-4 py-2.5 text-sm font-medium text-orange-800">
          {error}
        </p>
      )}
      <div className="flex gap-3">
        <button type="button" onClick={onCancel}
          className="flex-1 rounded-xl border border-slate-300 bg-white px-5 py-2.5 font-semibold text-slate-700 transition hover:bg-slate-50">
          Annuler
        </button>
        <button type="submit"
          className="flex flex-1 items-center justify-center gap-2 rounded-xl bg-orange-600 px-5 py-2.5 font-semibold text-white shadow-sm transition hover:bg-orange-700">
          <Check size={18} aria-hidden="true" />
          {editing ? 'Enregistrer' : 'Ajouter'}
        </button>
      </div>
    </form>
  );
}
