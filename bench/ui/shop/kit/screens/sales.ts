// The quick sale: 3,000 product tiles, the history of 365,000 sales and a sale posted.
import { clientNamesOf, filterHistory, historySearchTexts, saleCustomerLabel, salePaymentLabel, HISTORY_LIMIT, type ClientNames } from '../../../../../ui/sales/history';
import { productTiles } from '../../../../../ui/sales/ProductGrid';
import { compareByField } from '../../../../../ui/store/reads/indexKeys';
import { formatAriary, formatDateTime, formatInvoiceNumber } from '../../../../../ui/store/formatters';
import type { Contact, Product, Sale } from '../../../../../ui/store/types';
import type { ScreenBench } from '../bench';
import { bare, button, byTestId, input, settle } from '../driver';
import { planSearch, RIGHT_AFTER_OPENING, searchKeystrokes, tabSwitches, typeSearch, write, type Search } from '../steps';

type StoredSale = Sale & { id: number };

// The grid draws only the rows of tiles in view; it tells how many tiles its list holds.
const tileCount = () => Number(byTestId('product-tiles')?.dataset.tileCount ?? 0);
const historyCount = () => {
  const rows = byTestId('history-rows');
  return rows?.textContent?.startsWith('Aucune vente') ? 0 : Number(rows?.dataset.rowCount ?? -1);
};

/**
 * The history's rows as the screen writes them, one text per row: a keystroke that changes the
 * rows but not their number is told apart, and a list still showing the last query's rows is not
 * taken for the new one. The panel draws the rows in its box (from the first, as the benchmark
 * never scrolls it) and tells how many its list holds.
 */
const historyTexts = (sales: readonly StoredSale[], names: ClientNames): string[] =>
  sales.length === 0
    ? ['Aucune vente trouvée']
    : sales.map((sale) => `${formatDateTime(sale.date)}${saleCustomerLabel(sale, names)}${salePaymentLabel(sale)}${formatAriary(sale.totalAmount)}`);
const drawnHistory = () => [...(byTestId('history-rows')?.children ?? [])].filter((row) => !row.hasAttribute('aria-hidden')).map((row) => row.textContent ?? '');
const showsHistory = (rows: readonly string[]) => {
  const drawn = drawnHistory();
  if (rows.length === 1 && rows[0] === 'Aucune vente trouvée') return historyCount() === 0 && drawn[0] === rows[0];
  return historyCount() === rows.length && drawn.length > 0 && JSON.stringify(drawn) === JSON.stringify(rows.slice(0, drawn.length));
};

/** Scrolls the history, below the tiles, into view, as the user does before searching it. */
async function revealHistory(): Promise<void> {
  input('Recherche : date, montant, client, mode de paiement...').closest('section')!.scrollIntoView({ block: 'end' });
  for (let frame = 0; frame < 2; frame += 1) await new Promise((resolve) => requestAnimationFrame(resolve));
}

/** Puts one unit of the first product in stock into the cart. */
export async function addFirstTile(): Promise<void> {
  const tile = byTestId('product-tiles')?.querySelector<HTMLButtonElement>('button:not([disabled])');
  if (!tile) throw new Error('aucun produit en stock');
  tile.click();
  await new Promise((resolve) => requestAnimationFrame(resolve));
}

export const successShown = (saleId: number) => () => document.body.textContent!.includes(formatInvoiceNumber(saleId));

export const salesBench: ScreenBench = {
  screen: 'Vente rapide',
  tab: 'pos',
  tables: ['products', 'contacts', 'sales'],
  async run({ tables }) {
    const products = tables.products as Array<Product & { id: number }>;
    const sales = (tables.sales as StoredSale[]).slice().sort(compareByField('date')).reverse();
    const names = clientNamesOf((tables.contacts as Contact[]).filter((contact) => contact.type === 'CLIENT'));
    const textOf = historySearchTexts(names);
    // The bare pass reads the texts from an array, as the screen does once it has built its own:
    // worked out here before any timing, so that the pass run between keystrokes stays short and
    // does not count as the screen's long task while typing.
    const textList = sales.map(textOf);
    const texts = (_sale: StoredSale, index: number) => textList[index];
    const screenPass = () => ({ tiles: productTiles(products, '').length, history: filterHistory(sales, '', texts).length });
    const { ms, result } = bare(screenPass);
    const history: Search<string[]> = {
      measure: 'sales history search',
      field: () => input('Recherche : date, montant, client, mode de paiement...'),
      query: 'mp123456',
      expected: (query) => historyTexts(filterHistory(sales, query, texts, HISTORY_LIMIT), names),
      shows: showsHistory,
    };
    const historyPlan = planSearch(history);
    const figures = await tabSwitches('Vente rapide', 'pos', () => tileCount() === result.tiles && historyCount() === result.history, ms, 'dashboard',
      async () => {
        await revealHistory();
        return typeSearch('Vente rapide', historyPlan, RIGHT_AFTER_OPENING);
      });
    figures.push(...(await searchKeystrokes('Vente rapide', {
      measure: 'product search',
      field: () => input('Chercher produit cosmétique...'),
      query: 'crème',
      expected: (query) => productTiles(products, query).length,
      shows: (count) => tileCount() === count,
    })));
    await revealHistory();
    figures.push(...(await searchKeystrokes('Vente rapide', history, historyPlan)));
    // A cash sale of one unit, to the success screen with its invoice number.
    const nextId = sales.reduce((highest, sale) => Math.max(highest, sale.id), 0) + 1;
    await addFirstTile();
    const { ms: writeBare } = bare(() => filterHistory(sales, '', texts).length);
    figures.push(await write('Vente rapide', 'a sale posted to its success screen', () => button('Valider la Transaction').click(), successShown(nextId), writeBare));
    button('Nouvelle Vente').click();
    await settle();
    return figures;
  },
};
