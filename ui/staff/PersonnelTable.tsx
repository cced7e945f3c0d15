import { memo } from 'react';
import { Pencil, Trash2, Users } from 'lucide-react';
import { joinClassNames } from '../store';
import type { StoredMember } from './personnel';
import { roleBadgeClass } from './roles';

interface PersonnelTableProps {
  members: readonly StoredMember[];
  onEdit: (member: StoredMember) => void;
  onDelete: (member: StoredMember) => void;
}

const orDash = (value: unknown) => (typeof value === 'string' && value !== '' ? value : '—');

const MemberRow = memo(function MemberRow({ member, onEdit, onDelete }: { member: StoredMember } & Omit<PersonnelTableProps, 'members'>) {
  return (
    <tr className="group border-t border-orange-100 hover:bg-orange-50/60">
      <td className="px-4 py-3 font-semibold text-orange-950">{`${member.lastName} ${member.firstName}`}</td>
      <td className="px-4 py-3">
        <span className={joinClassNames('rounded-full px-2.5 py-1 text-[11px] font-bold uppercase', roleBadgeClass(member.poste))}>
          {member.poste}
        </span>
      </td>
      <td className="px-4 py-3 text-slate-600">{orDash(member.phone)}</td>
      <td className={joinClassNames('px-4 py-3 text-slate-600', { 'font-mono text-sm': Boolean(member.cin) })}>{orDash(member.cin)}</td>
      <td className="px-4 py-3 text-slate-600">
        <span className="block max-w-[180px] truncate" title={member.address || undefined}>{orDash(member.address)}</span>
      </td>
      <td className="px-4 py-3 text-right">
        <div className="flex justify-end gap-1 opacity-0 transition group-focus-within:opacity-100 group-hover:opacity-100">
          <button type="button" onClick={() => onEdit(member)}
            className="flex items-center gap-1 rounded-lg px-2.5 py-1.5 text-sm font-semibold text-orange-700 hover:bg-orange-100">
            <Pencil size={14} aria-hidden="true" />
            Modifier
          </button>
          <button type="button" onClick={() => onDelete(member)}
            className="flex items-center gap-1 rounded-lg px-2.5 py-1.5 text-sm font-semibold text-red-600 hover:bg-red-50">
            <Trash2 size={14} aria-hidden="true" />
            Supprimer
          </button>
        </div>
      </td>
    </tr>
  );
});

/** The register: one row per member, in the order given. */
export function PersonnelTable({ members, onEdit, onDelete }: PersonnelTableProps) {
  return (
    <section className="rounded-2xl border border-orange-200/80 bg-white/70 p-5 shadow-sm">
      <h3 className="mb-4 text-lg font-bold text-orange-950">Liste des membres du personnel</h3>
      {members.length === 0 ? (
        <div className="flex flex-col items-center gap-2 py-12 text-center text-slate-400">
          <Users size={48} className="text-slate-300" aria-hidden="true" />
          <p className="font-semibold text-slate-500">Aucun membre enregistré</p>
          <p className="text-sm">Cliquez sur « Ajouter un membre » pour commencer.</p>
        </div>
      ) : (
        <div className="overflow-x-auto">
          <table className="w-full text-left text-sm">
            <thead className="text-xs uppercase tracking-wider text-slate-500">
              <tr>
                <th className="px-4 py-2">Nom / Prénom</th>
                <th className="px-4 py-2">Poste</th>
                <th className="px-4 py-2">Téléphone</th>
                <th className="px-4 py-2">CIN</th>
                <th className="px-4 py-2">Adresse</th>
                <th className="px-4 py-2 text-right">Actions</th>
              </tr>
            </thead>
            <tbody>
              {members.map((member) => (
                <MemberRow key={member.id} member={member} onEdit={onEdit} onDelete={onDelete} />
              ))}
            </tbody>
          </table>
        </div>
      )}
    </section>
  );
}
