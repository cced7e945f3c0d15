import { memo } from 'react';
import { ArrowUpRight, MapPin, Phone, Trash2 } from 'lucide-react';
import { RowActionButton } from '../lists/RowActionButton';
import { ContactType, joinClassNames, type Contact } from '../store';
import { balanceDisplay, type BalanceTone } from './contactList';

const TONE_CLASS: Record<BalanceTone, string> = {
  neutral: 'text-slate-400',
  owed: 'text-red-600',
  favourable: 'text-emerald-600',
};

/** The two tints that tell clients from suppliers, shared by badges, tags and filter buttons. */
export const CLIENT_TINT = 'bg-sky-100 text-sky-700';
export const SUPPLIER_TINT = 'bg-violet-100 text-violet-700';

/** Every card has this height (texts on one line each), so the grid can draw only the rows in view. */
export const CARD_HEIGHT = 268;

export function contactTint(type: unknown): string {
  return type === ContactType.SUPPLIER ? SUPPLIER_TINT : CLIENT_TINT;
}

interface ContactCardProps {
  contact: Contact;
  onEdit: (contact: Contact) => void;
  onDelete: (contactId: number) => void;
}

export const ContactCard = memo(function ContactCard({ contact, onEdit, onDelete }: ContactCardProps) {
  const isSupplier = contact.type === ContactType.SUPPLIER;
  const balance = balanceDisplay(contact);
  const initial = Array.from(String(contact.name ?? ''))[0] ?? '';
  return (
    <article
      data-testid="contact-card"
      style={{ height: CARD_HEIGHT }}
      className="flex min-w-0 flex-col gap-3 rounded-2xl border border-orange-200/80 bg-white p-5 shadow-sm transition hover:shadow-md"
    >
      <div className="flex items-start justify-between gap-3">
        <span
          aria-hidden="true"
          className={joinClassNames(
            'flex h-12 w-12 shrink-0 items-center justify-center rounded-full text-lg font-bold uppercase',
            contactTint(contact.type),
          )}
        >
          {initial}
        </span>
        <div className="flex gap-1">
          <RowActionButton label="Modifier" kind="edit" size="card" icon={ArrowUpRight} onClick={() => onEdit(contact)} />
          <RowActionButton
            label="Supprimer ce contact"
            kind="delete"
            size="card"
            icon={Trash2}
            onClick={() => contact.id !== undefined && onDelete(contact.id)}
          />
        </div>
      </div>
      <div>
        <span
          className={joinClassNames(
            'inline-block rounded-full px-2.5 py-0.5 text-[11px] font-semibold uppercase tracking-wide',
            contactTint(contact.type),
          )}
        >
          {isSupplier ? 'Fournisseur' : 'Client'}
        </span>
        <h3 title={contact.name} className="mt-2 overflow-hidden text-ellipsis whitespace-pre text-lg font-bold text-orange-950">{contact.name}</h3>
      </div>
      <ul className="space-y-1.5 text-sm text-slate-600">
        <li className="flex min-w-0 items-center gap-2">
          <Phone size={15} className="shrink-0 text-slate-400" />
          <span className="truncate">{contact.phone || 'Non renseigné'}</span>
        </li>
        <li className="flex min-w-0 items-center gap-2">
          <MapPin size={15} className="shrink-0 text-slate-400" />
          <span title={contact.address || undefined} className="truncate">{contact.address || 'Non spécifiée'}</span>
        </li>
      </ul>
      <div className="mt-auto flex items-end justify-between border-t border-orange-100 pt-3">
        <span className="text-xs font-medium uppercase tracking-wide text-slate-400">Solde Actuel</span>
        <span data-testid="contact-balance" className={joinClassNames('font-mono text-lg font-bold', TONE_CLASS[balance.tone])}>
          {balance.text}
          {balance.tag && (
            <>
              {' '}
              <span className="font-sans text-xs font-semibold">{balance.tag}</span>
            </>
          )}
        </span>
      </div>
    </article>
  );
});
