// The quick sale: 3,000 product tiles, the history of 365,000 sales and a sale posted.
import { clientNamesOf, filterHistory, historySearchTexts, HISTORY_LIMIT } from '../../../../../ui/sales/history';
import { productTiles } from '../../../../../ui/sales/ProductGrid';
import { compareByField } from '../../../../../ui/store/indexKeys';
import { formatInvoiceNumber } from '../../../../../ui/store/formatters';
import type { Contact, Product, Sale } from '../../../../../ui/store/types';
import type { ScreenBench } from '../bench';
import { bare, button, byTestId, input, settle } from '../driver';
import { searchKeystrokes, tabSwitches, write } from '../steps';

type StoredSale = Sale & { id: number };

const tileCount = () => byTestId('product-tiles')?.childElementCount ?? 0;
const historyCount = () => {
  const rows = byTestId('history-rows');
  return rows?.textContent?.startsWith('Aucune vente') ? 0 : rows?.childElementCount ?? -1;
};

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
    const texts = historySearchTexts(names);
    const screenPass = () => ({ tiles: productTiles(products, '').length, history: filterHistory(sales, '', texts).length });
    const { ms, result } = bare(screenPass);
    const figures = await tabSwitches('Vente rapide', 'pos', () => tileCount() === result.tiles && historyCount() === result.history, ms);
    figures.push(...(await searchKeystrokes('Vente rapide', {
      measure: 'product search',
      field: () => input('Chercher produit cosmétique...'),
      query: 'crème',
      expected: (query) => productTiles(products, query).length,
      shows: (count) => tileCount() === count,
    })));
    figures.push(...(await searchKeystrokes('Vente rapide', {
      measure: 'sales history search',
      field: () => input('Recherche : date, montant, client, mode de paiement...'),
      query: 'mp123456',
      expected: (query) => Math.min(HISTORY_LIMIT, filterHistory(sales, query, texts, HISTORY_LIMIT).length),
      shows: (count) => historyCount() === count,
    })));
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
