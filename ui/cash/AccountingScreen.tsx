import { useMemo, useRef, useState, type ReactNode } from 'react';
import { PieChart, Plus, TrendingDown, TrendingUp } from 'lucide-react';
import { SearchField } from '../forms/SearchField';
import { formatAriary, joinClassNames, useCorpusSearch, useIndexOrder, useUnindexedRows, type FinancialTransaction } from '../store';
import { JournalEntryFormPanel } from './JournalEntryFormPanel';
import { JournalTable } from './JournalTable';
import {
  addFinancialTransaction,
  EMPTY_JOURNAL_FORM,
  JOURNAL_PERIODS,
  journalOrder,
  journalTotals,
  filterJournal,
  journalCorpus,
  type JournalEntryForm,
  type JournalPeriod,
} from './journal';

const NO_ENTRIES: readonly FinancialTransaction[] = [];

/** The income and expense journal with its period switch, search, totals and manual entries. */
export function AccountingScreen() {
  // Every entry: those the date index orders, then those whose date it leaves out.
  const byDate = useIndexOrder('financialTransactions', 'date', 'desc').value;
  const undated = useUnindexedRows('financialTransactions', 'date').value;
  const [period, setPeriod] = useState<JournalPeriod>('daily');
  const [search, setSearch] = useState('');
  const [formShown, setFormShown] = useState(false);
  const [form, setForm] = useState<JournalEntryForm>(EMPTY_JOURNAL_FORM);
  const saving = useRef(false);

  const entries = useMemo(() => (byDate && undated ? journalOrder(byDate, undated) : NO_ENTRIES), [byDate, undated]);
  // Under "Tout" a search goes through the joined texts of the whole journal (see `journalCorpus`).
  const needle = period === 'all' ? search.trim().toLowerCase() : '';
  const searchedAll = useCorpusSearch(journalCorpus, entries, needle, Infinity, undefined);
  // The reference moment is when the list is worked out, so "Jour" drops yesterday's entries as
  // soon as anything makes it work the list out again after midnight.
  const shown = useMemo(
    () => (period === 'all' ? (searchedAll ?? entries) : filterJournal(entries, period, search, new Date())),
    [entries, period, search, searchedAll],
  );
  const totals = useMemo(() => journalTotals(shown), [shown]);

  const submit = async () => {
    if (saving.current) return;
    saving.current = true;
    try {
      if ((await addFinancialTransaction(form)) === 'saved') {
        setForm((typed) => ({ ...EMPTY_JOURNAL_FORM, type: typed.type }));
        setFormShown(false);
      }
    } finally {
      saving.current = false;
    }
  };

  return (
    <div className="space-y-6">
      <header className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h2 className="text-2xl font-bold text-orange-950">Comptabilité Générale</h2>
          <p className="text-sm text-orange-900/70">Gestion automatique des recettes, dépenses et bénéfices</p>
        </div>
        <div className="flex flex-wrap items-center gap-3">
          <div className="flex rounded-xl bg-white p-1 shadow-sm ring-1 ring-orange-200" role="group">
            {JOURNAL_PERIODS.map(({ id, label }) => (
              <button
                key={id}
                type="button"
                aria-pressed={period === id}
                onClick={() => setPeriod(id)}
                className={joinClassNames(
                  'rounded-lg px-4 py-1.5 text-sm font-semibold transition',
                  period === id ? 'bg-orange-600 text-white' : 'text-slate-500 hover:bg-slate-100',
                )}
              >
                {label}
              </button>
            ))}
          </div>
          <button
            type="button"
            onClick={() => setFormShown((shownNow) => !shownNow)}
            className={joinClassNames(
              'flex items-center gap-2 rounded-xl px-5 py-2.5 font-semibold shadow-sm transition',
              formShown ? 'bg-slate-200 text-slate-700 hover:bg-slate-300' : 'bg-red-600 text-white hover:bg-red-700',
            )}
          >
            {formShown ? (
              'Annuler'
            ) : (
              <>
                <Plus size={18} />
                Frais / Dépense
              </>
            )}
          </button>
        </div>
      </header>

      <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
        <TotalCard label="Recettes Totales" icon={<TrendingUp size={22} />} tone="text-emerald-600" value={totals.income} testId="total-income" />
        <TotalCard label="Dépenses Totales" icon={<TrendingDown size={22} />} tone="text-red-600" value={totals.expense} testId="total-expense" />
        <TotalCard
          label="Solde Net (Bénéfice)"
          icon={<PieChart size={22} />}
          tone={totals.net >= 0 ? 'text-orange-500' : 'text-orange-800'}
          value={totals.net}
          testId="total-net"
        />
      </div>

      {formShown && <JournalEntryFormPanel form={form} onChange={setForm} onSubmit={() => void submit()} />}

      <section className="rounded-2xl border border-orange-200/80 bg-white shadow-sm">
        <div className="flex flex-wrap items-center justify-between gap-4 border-b border-orange-100 p-5">
          <div>
            <h3 className="text-lg font-bold text-orange-950">Journal des Opérations</h3>
            <p className="text-sm text-orange-900/70">Recherche par catégorie, date ou montant.</p>
          </div>
          <SearchField
            look="panel"
            value={search}
            onSearch={setSearch}
            placeholder="Recherche : catégorie, date, montant..."
            className="w-full max-w-sm"
          />
        </div>
        <JournalTable entries={shown} />
      </section>
    </div>
  );
}

interface TotalCardProps {
  label: string;
  icon: ReactNode;
  tone: string;
  value: number;
  testId: string;
}

function TotalCard({ label, icon, tone, value, testId }: TotalCardProps) {
  return (
    <div className="rounded-2xl border border-orange-200/80 bg-white p-5 shadow-sm">
      <div className={joinClassNames('mb-2 flex items-center gap-2 text-sm font-semibold', tone)}>
        {icon}
        <span>{label}</span>
      </div>
      <p data-testid={testId} className={joinClassNames('font-mono text-2xl font-bold', tone)}>
        {formatAriary(value)}
      </p>
    </div>
  );
}
