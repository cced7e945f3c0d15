import { memo } from 'react';
import { Clock, Pencil, Trash2, User } from 'lucide-react';
import { RowActionButton } from '../lists/RowActionButton';
import { WindowedRows } from '../lists/WindowedRows';
import { CreditType, formatAriary, formatDateTime, joinClassNames, type Credit } from '../store';
import { creditRemaining } from './creditAmounts';
import { QuotedNote, StatusBadge } from './DebtBadges';
import { isDue, LEDGER_TABS, nameOf, type LedgerTab } from './debtLists';

type StoredCredit = Credit & { id: number };

// Every row takes exactly this height (texts are cut to one line), which is what lets the list
// draw only the rows in view of its scroll box.
const ROW_HEIGHT = 56;
const CELL = 'px-3 truncate';

const TAB_ACTIVE: Record<LedgerTab, string> = {
  ALL: 'bg-slate-800 text-white',
  [CreditType.CUSTOMER_CREDIT]: 'bg-red-600 text-white',
  [CreditType.SUPPLIER_CREDIT]: 'bg-emerald-600 text-white',
};

interface LedgerRowProps {
  credit: StoredCredit;
  contactName: string;
  late: boolean;
  onEdit: (credit: StoredCredit) => void;
  onDelete: (id: number) => void;
}

const LedgerRow = memo(function LedgerRow({ credit, contactName, late, onEdit, onDelete }: LedgerRowProps) {
  const hasDue = credit.dueDate !== undefined && credit.dueDate !== null;
  return (
    <tr data-testid="ledger-row" style={{ height: ROW_HEIGHT }} className="border-b border-orange-100 hover:bg-orange-50/60">
      <td className={joinClassNames(CELL, 'font-mono text-sm text-slate-600')}>{formatDateTime(credit.date)}</td>
      <td className={joinClassNames(CELL, 'font-semibold text-slate-800')}>
        <User size={14} className="mr-1.5 inline align-[-2px] text-slate-400" aria-hidden="true" />
        {contactName}
      </td>
      <td className={joinClassNames(CELL, 'text-sm text-slate-600')} title={credit.description || undefined}>
        <QuotedNote text={credit.description} empty="-" />
      </td>
      <td className={CELL}>
        {hasDue ? (
          <span
            data-late={late || undefined}
            className={joinClassNames('font-mono text-xs', late ? 'animate-pulse font-bold text-red-600' : 'text-slate-400')}
          >
            <Clock size={12} className="mr-1 inline align-[-1px]" aria-hidden="true" />
            {formatDateTime(credit.dueDate)}
          </span>
        ) : (
          <span className="text-slate-400">-</span>
        )}
      </td>
      <td
        className={joinClassNames(
          CELL,
          'text-right font-mono font-bold',
          credit.type === CreditType.CUSTOMER_CREDIT ? 'text-red-600' : 'text-emerald-600',
        )}
      >
        {formatAriary(creditRemaining(credit))}
      </td>
      <td className={CELL}>
        <StatusBadge status={credit.status} withSign />
      </td>
      <td className="px-3 text-right">
        <RowActionButton label="Modifier" kind="edit" size="row" icon={Pencil} onClick={() => onEdit(credit)} />
        <RowActionButton label="Supprimer" kind="delete" size="row" icon={Trash2} onClick={() => onDelete(credit.id)} />
      </td>
    </tr>
  );
});

interface DebtLedgerProps {
  rows: readonly StoredCredit[];
  tab: LedgerTab;
  onTab: (tab: LedgerTab) => void;
  names: ReadonlyMap<number, string>;
  now: Date;
  onEdit: (credit: StoredCredit) => void;
  onDelete: (id: number) => void;
}

/** Every debt of the chosen tab, newest first, in a scroll box that draws only the rows in view. */
export const DebtLedger = memo(function DebtLedger({ rows, tab, onTab, names, now, onEdit, onDelete }: DebtLedgerProps) {
  return (
    <section className="rounded-2xl border border-orange-200/80 bg-white shadow-sm">
      <div className="flex flex-wrap gap-2 border-b border-orange-100 p-4" role="group" aria-label="Type de dette">
        {LEDGER_TABS.map(({ id, label }) => (
          <button
            key={id}
            type="button"
            aria-pressed={tab === id}
            onClick={() => onTab(id)}
            className={joinClassNames(
              'rounded-xl px-4 py-2 text-sm font-semibold transition',
              tab === id ? TAB_ACTIVE[id] : 'bg-white text-slate-500 ring-1 ring-orange-200 hover:bg-orange-50',
            )}
          >
            {label}
          </button>
        ))}
      </div>
      <div className="max-h-[30rem] overflow-auto" data-testid="ledger-scroll">
        <table className="w-full min-w-[58rem] table-fixed border-collapse text-left">
          <colgroup>
            <col className="w-[10.5rem]" />
            <col className="w-[12rem]" />
            <col />
            <col className="w-[10rem]" />
            <col className="w-[10rem]" />
            <col className="w-[9rem]" />
            <col className="w-[6rem]" />
          </colgroup>
          <thead className="sticky top-0 z-10 bg-orange-50 text-xs uppercase tracking-wide text-slate-500">
            <tr className="h-10">
              <th className="whitespace-nowrap px-3 font-semibold">Date</th>
              <th className="whitespace-nowrap px-3 font-semibold">Contact</th>
              <th className="whitespace-nowrap px-3 font-semibold">Référence / Note</th>
              <th className="whitespace-nowrap px-3 font-semibold">Échéance</th>
              <th className="whitespace-nowrap px-3 text-right font-semibold">Montant restant</th>
              <th className="whitespace-nowrap px-3 font-semibold">Statut</th>
              <th className="whitespace-nowrap px-3 text-right font-semibold">Actions</th>
            </tr>
          </thead>
          {rows.length === 0 ? (
            <tbody>
              <tr>
                <td colSpan={7} className="px-4 py-10 text-center text-slate-400">
                  Aucune dette enregistrée dans cette catégorie.
                </td>
              </tr>
            </tbody>
          ) : (
            <WindowedRows
              as="tbody"
              testId="ledger-rows"
              rows={rows}
              rowHeight={ROW_HEIGHT}
              rowKey={(credit) => credit.id}
              renderRow={(credit) => (
                <LedgerRow
                  credit={credit}
                  contactName={nameOf(names, credit.contactId)}
                  late={credit.status !== 'PAID' && isDue(credit.dueDate, now)}
                  onEdit={onEdit}
                  onDelete={onDelete}
                />
              )}
            />
          )}
        </table>
      </div>
    </section>
  );
});
