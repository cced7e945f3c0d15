import { memo } from 'react';
import { WindowedRows } from '../lists/WindowedRows';
import { formatAriary, formatDateTime, joinClassNames, TransactionType, type FinancialTransaction } from '../store';

// The journal shows every entry of the period, which over a few years means hundreds of thousands
// of rows: only those near the visible part are drawn. It is a grid of rows of one fixed height,
// texts on one line (the whole text in the tooltip), so the place of every row is known.
const COLUMNS = 'grid grid-cols-[minmax(9rem,1fr)_minmax(8rem,1fr)_minmax(0,2fr)_minmax(8rem,1fr)] items-center';
const CELL = 'px-4';
const ROW_HEIGHT = 48;

/** A journal row; its entry object stays the same while only the filters change, so it is not redrawn. */
const JournalRow = memo(function JournalRow({ entry }: { entry: FinancialTransaction }) {
  const income = entry.type === TransactionType.INCOME;
  return (
    <div role="row" className={joinClassNames(COLUMNS, 'h-12 border-b border-orange-100 hover:bg-orange-50')}>
      <div role="cell" className={joinClassNames(CELL, 'whitespace-nowrap font-mono text-sm text-slate-600')}>
        {formatDateTime(entry.date)}
      </div>
      {/* The cell is its own badge: one element fewer on each row. */}
      <div
        role="cell"
        title={entry.category}
        className="mx-4 max-w-[calc(100%-2rem)] justify-self-start truncate rounded-md bg-slate-100 px-2 py-0.5 text-xs font-semibold uppercase tracking-wide text-slate-600"
      >
        {entry.category}
      </div>
      <div role="cell" title={entry.description || undefined} className={joinClassNames(CELL, 'truncate text-sm text-slate-700')}>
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

const rowKey = (entry: FinancialTransaction) => entry.id as number;
const renderRow = (entry: FinancialTransaction) => <JournalRow entry={entry} />;

export const JournalTable = memo(function JournalTable({ entries }: { entries: readonly FinancialTransaction[] }) {
  return (
    <div role="table" className="overflow-x-auto">
      <div role="rowgroup">
        <div role="row" className={joinClassNames(COLUMNS, 'border-b border-orange-200/80 text-xs uppercase tracking-wide text-slate-400')}>
          <div role="columnheader" className={joinClassNames(CELL, 'py-3 font-semibold')}>Date</div>
          <div role="columnheader" className={joinClassNames(CELL, 'py-3 font-semibold')}>Catégorie</div>
          <div role="columnheader" className={joinClassNames(CELL, 'py-3 font-semibold')}>Libellé</div>
          <div role="columnheader" className={joinClassNames(CELL, 'py-3 text-right font-semibold')}>Montant</div>
        </div>
      </div>
      {entries.length === 0 ? (
        <div role="rowgroup" data-testid="journal-rows">
          <div role="row" className="grid">
            <div role="cell" className="px-4 py-10 text-center text-slate-400">
              Aucune transaction financière trouvée pour cette période.
            </div>
          </div>
        </div>
      ) : (
        <WindowedRows testId="journal-rows" rows={entries} rowHeight={ROW_HEIGHT} rowKey={rowKey} renderRow={renderRow} />
      )}
    </div>
  );
});
