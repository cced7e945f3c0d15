import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { CheckCircle2, UserPlus, Users, X } from 'lucide-react';
import { useTableRows } from '../store';
import { deletePersonnelMember, sortMembers, type StoredMember } from './personnel';
import { PersonnelForm } from './PersonnelForm';
import { PersonnelTable } from './PersonnelTable';

export const NOTICE_DURATION_MS = 4_000;

interface FormState {
  /** Grows each time the form opens, so that it starts afresh even over an open one. */
  opening: number;
  member?: StoredMember;
}

/** The staff register: the members by last name, with the form to add or edit one. */
export function PersonnelScreen() {
  const rows = useTableRows('personnel').value;
  const members = useMemo(() => sortMembers(rows ?? []), [rows]);
  const [form, setForm] = useState<FormState | undefined>();
  const [notice, setNotice] = useState('');
  const noticeTimer = useRef<ReturnType<typeof setTimeout>>(undefined);

  useEffect(() => () => clearTimeout(noticeTimer.current), []);

  const showNotice = useCallback((text: string) => {
    setNotice(text);
    clearTimeout(noticeTimer.current);
    noticeTimer.current = setTimeout(() => setNotice(''), NOTICE_DURATION_MS);
  }, []);

  const openForm = useCallback((member?: StoredMember) => {
    setForm((current) => ({ opening: (current?.opening ?? 0) + 1, member }));
  }, []);
  const closeForm = useCallback(() => setForm(undefined), []);
  const saved = useCallback(() => {
    setForm(undefined);
    showNotice('Enregistré avec succès.');
  }, [showNotice]);
  const remove = useCallback(
    (member: StoredMember) => {
      void deletePersonnelMember(member).then((deleted) => deleted && showNotice('Membre supprimé.'));
    },
    [showNotice],
  );

  const addingOpen = form !== undefined && form.member === undefined;
  return (
    <div className="space-y-6">
      <header className="flex flex-wrap items-center justify-between gap-4">
        <div className="flex items-center gap-3">
          <Users size={36} className="text-orange-600" aria-hidden="true" />
          <div>
            <h2 className="text-2xl font-bold text-orange-950">Personnel</h2>
            <p className="text-sm text-orange-900/70">{members.length} membre(s) enregistré(s)</p>
          </div>
        </div>
        {addingOpen ? (
          <button type="button" onClick={closeForm}
            className="flex items-center gap-2 rounded-xl bg-slate-200 px-5 py-2.5 font-semibold text-slate-700 shadow-sm transition hover:bg-slate-300">
            <X size={18} aria-hidden="true" />
            Annuler
          </button>
        ) : (
          <button type="button" onClick={() => openForm()}
            className="flex items-center gap-2 rounded-xl bg-orange-600 px-5 py-2.5 font-semibold text-white shadow-sm transition hover:bg-orange-700">
            <UserPlus size={18} aria-hidden="true" />
            Ajouter un membre
          </button>
        )}
      </header>

      {notice !== '' && (
        <p role="status" className="flex items-center gap-2 rounded-xl border border-emerald-200 bg-emerald-50 px-4 py-2.5 text-sm font-semibold text-emerald-700">
          <CheckCircle2 size={18} aria-hidden="true" />
          {notice}
        </p>
      )}

      {form && <PersonnelForm key={form.opening} existing={form.member} onSave={saved} onCancel={closeForm} />}

      <PersonnelTable members={members} onEdit={openForm} onDelete={remove} />
    </div>
  );
}
