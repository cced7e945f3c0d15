import { useCallback, useMemo, useRef, useState } from 'react';
import { Plus } from 'lucide-react';
import { joinClassNames, useTableRows, type Contact } from '../store';
import { SearchField } from '../forms/SearchField';
import { WindowedRows } from '../lists/WindowedRows';
import { CARD_HEIGHT, ContactCard, CLIENT_TINT, SUPPLIER_TINT } from './ContactCard';
import { ContactFormPanel } from './ContactFormPanel';
import { deleteContact, EMPTY_CONTACT_FORM, saveContact, type ContactForm } from './contactActions';
import { CONTACT_FILTERS, filterContacts, type ContactFilter } from './contactList';
import { useColumnCount } from './useColumnCount';

// A row of the grid: its cards and the gap under them.
const ROW_GAP = 16;
const GRID_COLUMNS: Record<number, string> = { 1: 'grid-cols-1', 2: 'grid-cols-2', 3: 'grid-cols-3' };

const FILTER_ACTIVE_CLASS: Record<ContactFilter, string> = {
  ALL: 'bg-orange-600 text-white',
  CLIENT: CLIENT_TINT,
  FOURNISSEUR: SUPPLIER_TINT,
};

/** The directory of clients and suppliers with their running balances. */
export function ContactsScreen() {
  const contacts = useTableRows('contacts');
  const [formShown, setFormShown] = useState(false);
  const [editingId, setEditingId] = useState<number | null>(null);
  const [form, setForm] = useState<ContactForm>(EMPTY_CONTACT_FORM);
  const [search, setSearch] = useState('');
  const [filter, setFilter] = useState<ContactFilter>('ALL');
  const saving = useRef(false);

  const shown = useMemo(
    () => filterContacts(contacts.value ?? [], search, filter),
    [contacts.value, search, filter],
  );
  // A directory of a few thousand cards is drawn a grid row at a time, only the rows in view.
  const columns = useColumnCount();
  const gridRows = useMemo(() => {
    const rows: Contact[][] = [];
    for (let start = 0; start < shown.length; start += columns) rows.push(shown.slice(start, start + columns));
    return rows;
  }, [shown, columns]);

  const closeForm = () => {
    setForm(EMPTY_CONTACT_FORM);
    setEditingId(null);
    setFormShown(false);
  };

  const toggleForm = () => (formShown ? closeForm() : setFormShown(true));

  const submit = async () => {
    // A second submit while the first is still asking or writing would add the contact twice.
    if (saving.current) return;
    saving.current = true;
    try {
      if ((await saveContact(form, editingId)) === 'saved') closeForm();
    } finally {
      saving.current = false;
    }
  };

  const edit = useCallback((contact: Contact) => {
    setEditingId(contact.id ?? null);
    setForm({
      name: contact.name ?? '',
      type: contact.type,
      phone: contact.phone ?? '',
      address: contact.address ?? '',
    });
    setFormShown(true);
  }, []);

  const remove = useCallback((contactId: number) => void deleteContact(contactId), []);

  return (
    <div className="space-y-6">
      <header className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h2 className="text-2xl font-bold text-orange-950">Fournisseurs &amp; Clients</h2>
          <p className="text-sm text-orange-900/70">Gérez votre répertoire de partenaires commerciaux</p>
        </div>
        <button
          type="button"
          onClick={toggleForm}
          className={joinClassNames(
            'flex items-center gap-2 rounded-xl px-5 py-2.5 font-semibold shadow-sm transition',
            formShown ? 'bg-slate-200 text-slate-700 hover:bg-slate-300' : 'bg-orange-600 text-white hover:bg-orange-700',
          )}
        >
          {formShown ? (
            'Annuler'
          ) : (
            <>
              <Plus size={18} />
              Nouveau Contact
            </>
          )}
        </button>
      </header>

      {formShown && (
        <ContactFormPanel form={form} editing={editingId !== null} onChange={setForm} onSubmit={() => void submit()} />
      )}

      <section className="space-y-5 rounded-2xl border border-orange-200/80 bg-white/70 p-5 shadow-sm">
        <div className="flex flex-wrap items-center gap-3">
          <SearchField look="panel" value={search} onSearch={setSearch} placeholder="Rechercher par nom..." className="min-w-[14rem] flex-1" />
          <div className="flex gap-2">
            {CONTACT_FILTERS.map(({ id, label }) => (
              <button
                key={id}
                type="button"
                aria-pressed={filter === id}
                onClick={() => setFilter(id)}
                className={joinClassNames(
                  'rounded-xl px-4 py-2 text-sm font-semibold transition',
                  filter === id ? FILTER_ACTIVE_CLASS[id] : 'bg-white text-slate-500 ring-1 ring-orange-200 hover:bg-orange-50',
                )}
              >
                {label}
              </button>
            ))}
          </div>
        </div>

        {shown.length === 0 ? (
          <p className="py-12 text-center text-slate-400">Aucun contact correspondant.</p>
        ) : (
          <WindowedRows
            testId="contact-cards"
            rows={gridRows}
            rowHeight={CARD_HEIGHT + ROW_GAP}
            rowKey={(row) => row[0].id ?? 0}
            renderRow={(row) => (
              <div className={joinClassNames('grid gap-4', GRID_COLUMNS[columns])} style={{ height: CARD_HEIGHT + ROW_GAP, paddingBottom: ROW_GAP }}>
                {row.map((contact) => (
                  <ContactCard key={contact.id} contact={contact} onEdit={edit} onDelete={remove} />
                ))}
              </div>
            )}
          />
        )}
      </section>
    </div>
  );
}
