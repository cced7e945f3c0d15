import { BellRing } from 'lucide-react';
import type { FormEvent } from 'react';
import { formFieldClass, LabelledField, LabelledInput } from '../forms/LabelledField';
import { ContactType, CreditType, type Contact } from '../store';
import type { DebtForm } from './debtEntry';

interface DebtFormPanelProps {
  form: DebtForm;
  /** Whether a debt is being edited, and whether its amount may change. */
  editing: { amountEditable: boolean } | null;
  contacts: readonly Contact[];
  saving: boolean;
  onChange: (form: DebtForm) => void;
  onSubmit: (event: FormEvent<HTMLFormElement>) => void;
}

/** The debt form; the browser's own field checks (contact, amount) run before submit. */
export function DebtFormPanel({ form, editing, contacts, saving, onChange, onSubmit }: DebtFormPanelProps) {
  const set = (field: keyof DebtForm) => (value: string) => onChange({ ...form, [field]: value });
  const amountLocked = editing !== null && !editing.amountEditable;
  return (
    <form onSubmit={onSubmit} className="rounded-2xl border border-orange-200/80 bg-white p-6 shadow-sm">
      <h3 className="mb-5 text-lg font-bold text-orange-950">{editing ? 'Modifier la dette' : 'Enregistrer une dette'}</h3>
      <div className="grid grid-cols-1 gap-4 md:grid-cols-2 lg:grid-cols-3">
        <LabelledField caption="Contact">
          <select required value={form.contactId} onChange={(event) => set('contactId')(event.target.value)} className={formFieldClass}>
            <option value="">-- Choisir un contact --</option>
            {contacts.map((contact) => (
              <option key={contact.id} value={String(contact.id)}>
                {`${contact.name} (${contact.type === ContactType.CUSTOMER ? 'Client' : 'Fournisseur'})`}
              </option>
            ))}
          </select>
        </LabelledField>
        <LabelledField caption="Type de Dette">
          <select value={form.type} onChange={(event) => set('type')(event.target.value)} className={formFieldClass}>
            <option value={CreditType.CUSTOMER_CREDIT}>Dette Client (À nous)</option>
            <option value={CreditType.SUPPLIER_CREDIT}>Dette Fournisseur (Payable)</option>
          </select>
        </LabelledField>
        <div>
          <LabelledInput
            caption="Montant (Ar)"
            type="number"
            step="any"
            required
            readOnly={amountLocked}
            value={form.amount}
            onValue={set('amount')}
            placeholder="0"
            extraClassName={amountLocked ? 'bg-slate-100 font-mono text-slate-500' : 'font-mono'}
          />
          {amountLocked && (
            <p className="mt-1 text-xs text-slate-500">Le reste à payer de cette dette évolue uniquement par les règlements.</p>
          )}
        </div>
        <LabelledInput caption="Commentaire" value={form.comment} onValue={set('comment')} placeholder="Ex: Facture #88" />
        <LabelledInput caption="Échéance (Date)" type="date" value={form.dueDay} onValue={set('dueDay')} />
        <LabelledInput caption="Heure Limite" type="time" value={form.dueTime} onValue={set('dueTime')} />
        <p className="flex items-start gap-2 rounded-xl bg-amber-50 px-4 py-3 text-xs font-bold uppercase tracking-wide text-amber-800 md:col-span-2 lg:col-span-3">
          <BellRing size={16} className="mt-px shrink-0" aria-hidden="true" />
          QUAND CE DELAI EST PASSE, VOUS SEREZ AVERTI DE L'EXISTENCE DE CETTE DETTE PAR UN MESSAGE PERMANENT SE TROUVANT EN HAUT DE L'ECRAN, ET CE JUSQU'A REGLEMENT TOTAL DE LA DETTE.
        </p>
      </div>
      <div className="mt-5 flex justify-end">
        <button
          type="submit"
          disabled={saving}
          className="rounded-xl bg-orange-600 px-6 py-2.5 font-semibold text-white shadow-sm transition hover:bg-orange-700 disabled:opacity-60"
        >
          {editing ? 'Mettre à jour' : 'Enregistrer Dette'}
        </button>
      </div>
    </form>
  );
}
