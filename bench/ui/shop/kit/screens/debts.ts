// The debts tab: the ledger of 20,000 debts, the summary per contact and a settlement.
import { buildDebtSummaries, contactNames } from '../../../../../ui/debts/debtLists';
import { compareByField } from '../../../../../ui/store/reads/indexKeys';
import { formatAriary } from '../../../../../ui/store/formatters';
import type { Contact, Credit } from '../../../../../ui/store/types';
import type { ScreenBench } from '../bench';
import { bare, button, byTestId, scrollerOf, settle, sleep, typeInto } from '../driver';
import { scrolling, tabSwitches, write } from '../steps';

const shows = (debts: number, summaries: number) => () =>
  byTestId('ledger-rows')?.getAttribute('data-row-count') === String(debts) &&
  byTestId('summary-cards')?.getAttribute('data-item-count') === String(summaries);

export const debtsBench: ScreenBench = {
  screen: 'Dettes',
  tab: 'credits',
  tables: ['credits', 'contacts'],
  async run({ tables }) {
    const ledger = (tables.credits as Array<Credit & { id: number }>).slice().sort(compareByField('date')).reverse();
    const contacts = tables.contacts as Contact[];
    const pass = () => buildDebtSummaries(ledger, contactNames(contacts), new Date());
    const { ms, result } = bare(pass);
    const figures = await tabSwitches('Dettes', 'credits', shows(ledger.length, result.length), ms);
    figures.push(await scrolling('Dettes', 'debts ledger', 'ledger-rows'));

    // A partial payment on the first contact that still owes something, scrolled into view.
    const owing = result.find((summary) => summary.totalRemaining > 2000);
    if (!owing) throw new Error('aucun contact débiteur');
    const cardOf = () => [...document.querySelectorAll('[data-testid="summary-card"]')].find((element) => element.querySelector('h4')?.textContent === owing.name);
    const scroller = scrollerOf(byTestId('summary-cards')!);
    for (let step = 0; step < 2_000 && !cardOf(); step += 1) {
      scroller.scrollTop += scroller.clientHeight * 0.8;
      await new Promise((resolve) => requestAnimationFrame(resolve));
    }
    const card = cardOf();
    if (!card) throw new Error(`carte de ${owing.name} absente`);
    (card.querySelector('button') as HTMLButtonElement).click();
    await settle();
    const panel = document.querySelector('[role="dialog"]')!;
    typeInto(panel.querySelector<HTMLInputElement>('input[type="number"]')!, '1000');
    await sleep(300);
    const after = formatAriary(owing.totalRemaining - 1000);
    const { ms: writeBare } = bare(pass);
    figures.push(await write('Dettes', 'partial settlement from the summary', () => button('Enregistrer paiement partiel').click(),
      () => document.querySelector('[role="dialog"]') === null && card.querySelector('[data-testid="summary-total"]')?.textContent === after, writeBare));
    return figures;
  },
};
