import { memo } from 'react';
import { formatAriary, formatDateTime, joinClassNames, TransactionType, type FinancialTransaction } from '../store';

// The journal shows every entry of the period, which over a few years means hundreds of thousands
// of rows. It is laid out as a grid of rows rather than an HTML table: a table's layout takes
// every row into account, while a grid row that is off screen is skipped by the browser
// (content-visibility) until it is scrolled near. All rows share one column template.
const COLUMNS = 'grid grid-cols-[minmax(9rem,1fr)_minmax(8rem,1fr)_minmax(0,2fr)_minmax(8rem,1fr)] items-center';
const CELL = 'px-4 py-3';

/** A journal row; its entry object stays the same while only the filters change, so it is not redrawn. */
const JournalRow = memo(function JournalRow({ entry }: { entry: FinancialTransaction }) {
  const income = entry.type === TransactionType.INCOME;
  return (
    <div
      role="row"
      className={joinClassNames(
        COLUMNS,
        'border-b border-orange-100 hover:bg-orange-50 [content-visibility:auto] [contain-intrinsic-size:auto_49px]',
      )}
    >
      <div role="cell" className={joinClassNames(CELL, 'whitespace-nowrap font-mono text-sm text-slate-600')}>
        {formatDateTime(entry.date)}
      </div>
      {/* The cell is its own badge: one element fewer on each of possibly many rows. */}
      <div
        role="cell"
        className="mx-4 my-3 justify-self-start break-words rounded-md bg-slate-100 px-2 py-0.5 text-xs font-semibold uppercase tracking-wide text-slate-600"
      >
        {entry.category}
      </div>
      <div role="cell" className={joinClassNames(CELL, 'break-words text-sm text-slate-700')}>
        {entry.description}
      </div>
      <div
        role="cell"
        className={joinClassNames(
          CELL,
          'whitespace-nowrap text-right font-mono font-semibold',
          income ? 'text-emerald-600' : 'text-red-600',
        )}
      >
        {`${income ? '+' : '-'}${formatAriary(entry.amount)}`}
      </div>
    </div>
  );
});

interface JournalTableProps {
  entries: readonly FinancialTransaction[];
  /**
   * Changes with the period and the search. A new list for new filters is built afresh instead of
   * being matched row by row against the old one: inserting thousands of rows among kept ones
   * costs far more than building them all anew. Rows added by a write keep the old list.
   */
  listKey: string;
}

export const JournalTable = memo(function JournalTable({ entries, listKey }: JournalTableProps) {
  return (
    <div role="table" className="overflow-x-auto">
      <div role="rowgroup">
        <div role="row" className={joinClassNames(COLUMNS, 'border-b border-orange-200/80 text-xs uppercase tracking-wide text-slate-400')}>
          <div role="columnheader" className={joinClassNames(CELL, 'font-semibold')}>Date</div>
          <div role="columnheader" className={joinClassNames(CELL, 'font-semibold')}>Catégorie</div>
          <div role="columnheader" className={joinClassNames(CELL, 'font-semibold')}>Libellé</div>
          <div role="columnheader" className={joinClassNames(CELL, 'text-right font-semibold')}>Montant</div>
        </div>
      </div>
      <div role="rowgroup" data-testid="journal-rows" key={listKey}>
        {entries.length === 0 ? (
          <div role="row" className="grid">
            <div role="cell" className="px-4 py-10 text-center text-slate-400">
              Aucune transaction financière trouvée pour cette période.
            </div>
          </div>
        ) : (
          entries.map((entry) => <JournalRow key={entry.id} entry={entry} />)
        )}
      </div>
    </div>
  );
});
