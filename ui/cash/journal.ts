import { askConfirmation, showMessage } from '../bridge/messages';
import {
  db,
  formatDateTime,
  isoDateText,
  searchText,
  SearchCorpus,
  warmUpOrderWhenPreloaded,
  TransactionType,
  writeTransaction,
  type FinancialTransaction,
  type SearchValue,
  type ShopDatabase,
} from '../store';
import { findOpenShift } from './shifts';

/** The period switch, in the order of its buttons. */
export const JOURNAL_PERIODS = [
  { id: 'daily', label: 'Jour' },
  { id: 'weekly', label: 'Semaine' },
  { id: 'monthly', label: 'Mois' },
  { id: 'all', label: 'Tout' },
] as const;
export type JournalPeriod = (typeof JOURNAL_PERIODS)[number]['id'];

/**
 * The journal's order: the entries that the date index holds, newest first and among equal dates
 * the higher id first (the exact reverse of the index), then those whose date it leaves out
 * (missing or unreadable, which a restore may bring), the higher id first.
 */
export function journalOrder(
  byDateNewestFirst: readonly FinancialTransaction[],
  undated: readonly FinancialTransaction[],
): readonly FinancialTransaction[] {
  if (undated.length === 0) return byDateNewestFirst;
  return [...byDateNewestFirst, ...undated.slice().reverse()];
}

/** Every entry of the store, in the journal's order. */
export async function loadJournal(database: ShopDatabase = db): Promise<readonly FinancialTransaction[]> {
  const [byDate, all] = await Promise.all([database.financialTransactions.orderBy('date').toArray(), database.financialTransactions.toArray()]);
  const indexed = new Set(byDate.map((entry) => entry.id));
  return journalOrder(byDate.reverse(), all.filter((entry) => !indexed.has(entry.id)));
}

function entryTime(value: unknown): number {
  if (value instanceof Date) return value.getTime();
  if (typeof value === 'string' || typeof value === 'number') return new Date(value).getTime();
  return NaN;
}

/** The instants a period keeps, worked out once per list: `from` included, `until` excluded. */
interface PeriodBounds {
  from: number;
  /** Infinity for "weekly", which keeps later dates. */
  until: number;
}

function periodBounds(period: Exclude<JournalPeriod, 'all'>, now: Date): PeriodBounds {
  if (period === 'daily') {
    const start = new Date(now.getFullYear(), now.getMonth(), now.getDate());
    const end = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1);
    return { from: start.getTime(), until: end.getTime() };
  }
  if (period === 'monthly') {
    const start = new Date(now.getFullYear(), now.getMonth(), 1);
    const end = new Date(now.getFullYear(), now.getMonth() + 1, 1);
    return { from: start.getTime(), until: end.getTime() };
  }
  // Seven calendar days back at the same clock time: setDate keeps the local time of day.
  const from = new Date(now);
  from.setDate(from.getDate() - 7);
  return { from: from.getTime(), until: Infinity };
}

/**
 * Whether an entry dated `date` stays under `period` when the list is worked out at `now`:
 * the same local day, at or after seven days back at the same time, the same month of the same
 * year, or always. An entry without a readable date stays only under "all".
 */
export function isInPeriod(date: unknown, period: JournalPeriod, now: Date): boolean {
  if (period === 'all') return true;
  const { from, until } = periodBounds(period, now);
  const time = entryTime(date);
  return time >= from && time < until;
}

/** The six texts a journal search looks through, in their order. */
export function journalSearchValues(entry: FinancialTransaction): SearchValue[] {
  return [
    entry.category,
    entry.description,
    entry.type,
    entry.amount,
    formatDateTime(entry.date),
    isoDateText(entry.date),
  ];
}

// An entry's search text is its head (category, description, type, amount) and, after a space, its
// dates, which are the costly part.
function headText(entry: FinancialTransaction): string {
  return searchText([entry.category, entry.description, entry.type, entry.amount]);
}

/** An entry's search text: `journalSearchValues` as the search box compares them. */
export function journalSearchText(entry: FinancialTransaction): string {
  return `${headText(entry)} ${searchText([formatDateTime(entry.date), isoDateText(entry.date)])}`;
}

// Everything the two dates of a search text are written with.
const DATE_CHARACTERS = '0123456789/: -';

/**
 * The test of an entry against a search, as `matchesSearch` answers it over `journalSearchValues`.
 * A search holding a character that dates are never written with matches within the head, or
 * runs from the end of the head into the dates: only then are the dates of an entry written out,
 * so the first keystroke of a word does not format the dates of every entry of a period.
 */
export function journalMatcher(search: string): (entry: FinancialTransaction) => boolean {
  const needle = search.trim().toLowerCase();
  if (needle === '') return () => true;
  let last = needle.length - 1;
  while (last >= 0 && DATE_CHARACTERS.includes(needle[last])) last -= 1;
  if (last < 0) return (entry) => journalSearchText(entry).includes(needle);
  return (entry) => {
    const head = headText(entry);
    if (head.includes(needle)) return true;
    const joined = `${head} `;
    for (let length = last + 1; length <= needle.length; length += 1) {
      if (joined.endsWith(needle.slice(0, length))) return journalSearchText(entry).includes(needle);
    }
    return false;
  };
}

/**
 * The shown list: the entries of the period at `now`, then, when the trimmed search is not empty,
 * those whose search texts hold it (the same rule as `matchesSearch`). Order is kept; with neither
 * a period nor a search the same list comes back.
 */
export function filterJournal(
  entries: readonly FinancialTransaction[],
  period: JournalPeriod,
  search: string,
  now: Date,
): readonly FinancialTransaction[] {
  const searching = search.trim() !== '';
  if (period === 'all' && !searching) return entries;
  const bounds = period === 'all' ? null : periodBounds(period, now);
  const matches = journalMatcher(search);
  const shown: FinancialTransaction[] = [];
  for (const entry of entries) {
    if (bounds) {
      const time = entryTime(entry.date);
      if (!(time >= bounds.from && time < bounds.until)) continue;
    }
    if (searching && !matches(entry)) continue;
    shown.push(entry);
  }
  return shown;
}

/** A shown list with what it was worked out from. */
export interface ShownJournal {
  entries: readonly FinancialTransaction[];
  period: JournalPeriod;
  search: string;
  shown: readonly FinancialTransaction[];
}

/** Under "Tout" a search walks every entry of the journal: it goes through their joined texts. */
export const journalCorpus = new SearchCorpus<FinancialTransaction>({ text: journalSearchText });

// The journal's order is made, and its texts joined, while the page is idle, not at the first
// visit of the tab or its first search.
warmUpOrderWhenPreloaded('financialTransactions', 'date', 'desc', ({ rows, unindexed }) => {
  journalCorpus.prepareWhenIdle(journalOrder(rows, unindexed), undefined);
});

/**
 * `filterJournal`'s list; under "Tout", a search reads the joined texts of the whole journal
 * instead of testing each entry in turn.
 */
export function shownJournal(
  entries: readonly FinancialTransaction[],
  period: JournalPeriod,
  search: string,
  now: Date,
): ShownJournal {
  const needle = search.trim().toLowerCase();
  const shown = period === 'all' && needle !== '' ? journalCorpus.find(entries, needle, Infinity, undefined) : filterJournal(entries, period, search, now);
  return { entries, period, search, shown };
}

export interface JournalTotals {
  income: number;
  expense: number;
  net: number;
}

/** A stored amount that is not a number adds nothing, rather than turning the sum into text. */
function amountOf(entry: FinancialTransaction): number {
  return typeof entry.amount === 'number' && !Number.isNaN(entry.amount) ? entry.amount : 0;
}

/** Income and expense sums of the shown list, each amount with its own sign, and their difference. */
export function journalTotals(entries: readonly FinancialTransaction[]): JournalTotals {
  let income = 0;
  let expense = 0;
  for (const entry of entries) {
    if (entry.type === TransactionType.INCOME) income += amountOf(entry);
    else if (entry.type === TransactionType.EXPENSE) expense += amountOf(entry);
  }
  return { income, expense, net: income - expense };
}

export interface JournalEntryForm {
  type: TransactionType;
  /** The amount field's text; the form's own checks make it a number before submit. */
  amount: string;
  category: string;
  description: string;
}

export const EMPTY_JOURNAL_FORM: JournalEntryForm = {
  type: TransactionType.EXPENSE,
  amount: '',
  category: '',
  description: '',
};

export type AddEntryOutcome = 'saved' | 'declined' | 'invalid' | 'failed';

/**
 * A manual journal entry, after the user's yes, and a second yes when no shift is open (the entry
 * then carries shift 0). Category and description are stored as typed.
 */
export async function addFinancialTransaction(
  form: JournalEntryForm,
  database: ShopDatabase = db,
): Promise<AddEntryOutcome> {
  const amount = Number(form.amount);
  // The form refuses these before submit; a caller outside the form gets no write either.
  if (form.amount.trim() === '' || Number.isNaN(amount) || form.category === '') return 'invalid';
  if (!(await askConfirmation('Souhaitez-vous enregistrer cette opération financière ?'))) return 'declined';
  try {
    const shift = await findOpenShift(database);
    if (!shift) {
      const outside = await askConfirmation(
        "Aucune recette n'est ouverte. Enregistrer quand même cette opération hors recette ?",
      );
      if (!outside) return 'declined';
    }
    await writeTransaction(
      ['financialTransactions'],
      () =>
        database.financialTransactions.add({
          date: new Date(),
          type: form.type,
          amount,
          category: form.category,
          description: form.description,
          shiftId: shift?.id ?? 0,
        }),
      database,
    );
    return 'saved';
  } catch (error) {
    console.error('Failed to add financial transaction:', error);
    showMessage("Impossible d'enregistrer l'opération financière. Veuillez réessayer.");
    return 'failed';
  }
}
