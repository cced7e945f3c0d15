// The accounting tab: the journal of 300,000 entries, its periods, search and totals.
import { filterJournal, isInPeriod, journalOrder, journalSearchValues, journalTotals, type JournalPeriod } from '../../../../../ui/cash/journal';
import { compareByField, isIndexKey } from '../../../../../ui/store/reads/indexKeys';
import { formatAriary, searchText, type FinancialTransaction } from '../../../../../ui/store';
import type { Figure, ScreenBench } from '../bench';
import { bare, button, byTestId, input, settle, text, timed, typeInto } from '../driver';
import { planSearch, RIGHT_AFTER_OPENING, scrolling, searchKeystrokes, tabSwitches, typeSearch, write, type Search } from '../steps';

type Entry = FinancialTransaction & { id: number };
interface Answer { count: number; income: number; expense: number }

const LABELS: Record<JournalPeriod, string> = { daily: 'Jour', weekly: 'Semaine', monthly: 'Mois', all: 'Tout' };

/**
 * The plain way: every entry tested against the period and the search, over each entry's text
 * as `matchesSearch` writes it (made once, before any timing: the search texts of a few years are
 * the benchmark's own garbage, not the screen's).
 */
function answer(entries: readonly Entry[], period: JournalPeriod, search: string, texts: () => readonly string[]): Answer {
  const now = new Date();
  const needle = search.trim().toLowerCase();
  const all = needle === '' ? undefined : texts();
  let count = 0;
  let income = 0;
  let expense = 0;
  for (const [index, entry] of entries.entries()) {
    if (!isInPeriod(entry.date, period, now) || (all && !all[index].includes(needle))) continue;
    count += 1;
    if (entry.type === 'RECETTE') income += entry.amount;
    else if (entry.type === 'DEPENSE') expense += entry.amount;
  }
  return { count, income, expense };
}

function showsAnswer({ count, income, expense }: Answer): boolean {
  const rows = byTestId('journal-rows');
  const listed = count === 0 ? rows?.textContent?.startsWith('Aucune') === true : rows?.getAttribute('data-row-count') === String(count);
  return listed && text('[data-testid="total-income"]') === formatAriary(income) && text('[data-testid="total-expense"]') === formatAriary(expense);
}

export const journalBench: ScreenBench = {
  screen: 'Comptabilité',
  tab: 'accounting',
  tables: ['financialTransactions'],
  async run({ tables }) {
    const all = tables.financialTransactions as Entry[];
    const byDate = all.filter((entry) => isIndexKey(entry.date)).sort(compareByField('date')).reverse();
    const entries = journalOrder(byDate, all.filter((entry) => !isIndexKey(entry.date))) as Entry[];
    let made: string[] | undefined;
    const texts = () => (made ??= entries.map((entry) => searchText(journalSearchValues(entry))));
    const day = bare(() => answer(entries, 'daily', '', texts));
    // Under "Tout": the whole journal.
    const search: Search<Answer> = {
      measure: 'journal search under "Tout"',
      field: () => input('Recherche : catégorie, date, montant...'),
      query: 'loyer 2',
      expected: (query) => answer(entries, 'all', query, texts),
      shows: showsAnswer,
    };
    const plan = planSearch(search);
    const whole = answer(entries, 'all', '', texts);
    const figures: Figure[] = await tabSwitches('Comptabilité', 'accounting', () => showsAnswer(day.result), day.ms, 'dashboard', async () => {
      await timed(() => button(LABELS.all).click(), () => showsAnswer(whole), 'période all');
      return typeSearch('Comptabilité', plan, RIGHT_AFTER_OPENING);
    });

    for (const period of ['weekly', 'monthly', 'all'] as JournalPeriod[]) {
      const expected = bare(() => answer(entries, period, '', texts));
      const ms = await timed(() => button(LABELS[period]).click(), () => showsAnswer(expected.result), `période ${period}`);
      figures.push({ screen: 'Comptabilité', measure: `period "${LABELS[period]}" to its totals and list`, kind: 'key', ms, bareMs: expected.ms, note: `${expected.result.count} entries` });
      await settle();
    }
    figures.push(...(await searchKeystrokes('Comptabilité', search, plan)));
    figures.push(await scrolling('Comptabilité', 'journal under "Tout"', 'journal-rows'));

    // A manual entry through the form, seen in the totals and the list of "Tout".
    button(/Frais \/ Dépense/).click();
    await settle();
    typeInto(input('0'), '1500');
    typeInto(input('Ex: Transport, Loyer, Bonus'), 'Transport');
    typeInto(input("Détails de l'opération"), 'Banc d’essai');
    await settle();
    const before = answer(entries, 'all', '', texts);
    const after = { count: before.count + 1, income: before.income, expense: before.expense + 1500 };
    const { ms: writeBare } = bare(() => journalTotals(filterJournal([...entries], 'all', '', new Date())));
    figures.push(await write('Comptabilité', 'journal entry through the form', () => button('Enregistrer').click(), () => showsAnswer(after), writeBare));
    return figures;
  },
};
