import { useCallback, useMemo, useState } from 'react';
import { Plus } from 'lucide-react';
import { useGuardedSubmit } from '../products/useGuardedSubmit';
import { joinClassNames, useIndexOrder, useTableRows, type Credit } from '../store';
import { debtEditFor, debtFormFor, deleteCredit, EMPTY_DEBT_FORM, saveCredit, type DebtEdit, type DebtForm } from './debtEntry';
import { DebtFormPanel } from './DebtFormPanel';
import { DebtLedger } from './DebtLedger';
import { buildDebtSummaries, contactNames, ledgerTabRows, type LedgerTab } from './debtLists';
import { DebtSummaryCard, summaryCardHeight, type DebtSummary } from './DebtSummaryCard';
import { SettlementPanel } from './SettlementPanel';
import { useMinuteClock } from './useMinuteClock';
import { WindowedStack } from './WindowedStack';

type StoredCredit = Credit & { id: number };

const NO_DEBTS: readonly StoredCredit[] = [];

/** The debts of the shop: entry and edit, the ledger with its tabs, and the summary per contact. */
export function CreditsScreen() {
  // Newest first, the higher id first among equal dates: the date index read backwards.
  const credits = useIndexOrder('credits', 'date', 'desc');
  const contacts = useTableRows('contacts');
  const now = useMinuteClock();

  const [formOpen, setFormOpen] = useState(false);
  const [form, setForm] = useState<DebtForm>(EMPTY_DEBT_FORM);
  const [editing, setEditing] = useState<DebtEdit | null>(null);
  const [tab, setTab] = useState<LedgerTab>('ALL');
  const [settling, setSettling] = useState<DebtSummary | null>(null);

  const contactList = contacts.value ?? [];
  const names = useMemo(() => contactNames(contacts.value ?? []), [contacts.value]);
  const ledger = credits.value ?? NO_DEBTS;
  const tabRows = useMemo(() => ledgerTabRows(ledger, tab), [ledger, tab]);
  const summaries = useMemo(() => buildDebtSummaries(ledger, names, now), [ledger, names, now]);

  const resetCreditForm = () => {
    setForm((typed) => ({ ...EMPTY_DEBT_FORM, type: typed.type }));
    setEditing(null);
    setFormOpen(false);
  };

  const { saving, submit } = useGuardedSubmit(async () => {
    if ((await saveCredit(form, editing)) === 'saved') resetCreditForm();
  });

  const startCreditEdit = useCallback(
    (credit: StoredCredit) => {
      const filled = debtFormFor(credit, names.has(credit.contactId));
      setForm(filled);
      setEditing(debtEditFor(credit, filled));
      setFormOpen(true);
    },
    [names],
  );
  const remove = useCallback((id: number) => void deleteCredit(id), []);
  const closePanel = useCallback(() => setSettling(null), []);

  return (
    <div className="space-y-6">
      <header className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h2 className="text-2xl font-bold text-orange-950">Gestion des Dettes</h2>
          <p className="text-sm text-orange-900/70">Suivi des dettes clients et engagements fournisseurs</p>
        </div>
        <button
          type="button"
          onClick={() => (formOpen ? resetCreditForm() : setFormOpen(true))}
          className={joinClassNames(
            'flex items-center gap-2 rounded-xl px-5 py-2.5 font-semibold shadow-sm transition',
            formOpen ? 'bg-slate-200 text-slate-700 hover:bg-slate-300' : 'bg-orange-600 text-white hover:bg-orange-700',
          )}
        >
          {formOpen ? (
            'Annuler'
          ) : (
            <>
              <Plus size={18} />
              Nouvelle Dette
            </>
          )}
        </button>
      </header>

      {formOpen && (
        <DebtFormPanel form={form} editing={editing} contacts={contactList} saving={saving} onChange={setForm} onSubmit={(event) => void submit(event)} />
      )}

      <DebtLedger rows={tabRows} tab={tab} onTab={setTab} names={names} now={now} onEdit={startCreditEdit} onDelete={remove} />

      <section className="space-y-4">
        <div>
          <h3 className="text-xl font-bold text-orange-950">Récapitulatif Groupé des Dettes</h3>
          <p className="text-sm text-orange-900/70">
            Le règlement (partiel ou total) s'effectue sur le total général de toutes les dettes du client.
          </p>
        </div>
        {summaries.length === 0 ? (
          <p className="rounded-2xl border border-orange-200/80 bg-white/70 py-10 text-center text-slate-400">Aucune dette enregistrée.</p>
        ) : (
          <WindowedStack
            testId="summary-cards"
            items={summaries}
            heightOf={summaryCardHeight}
            itemKey={(summary) => summary.contactId}
            renderItem={(summary) => <DebtSummaryCard summary={summary} now={now} onSettle={setSettling} />}
          />
        )}
      </section>

      {settling && <SettlementPanel summary={settling} onClose={closePanel} />}
    </div>
  );
}
