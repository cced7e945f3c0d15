// The products tab: catalogue and entry history over 3,000 products and 400,000 movements.
import { catalogueSearchValues, catalogueTotals, historyEntries, historySearchValues } from '../../../../../ui/products/productsView';
import { compareByField } from '../../../../../ui/store/indexKeys';
import { matchesSearch, type Product, type StockMovement } from '../../../../../ui/store';
import type { ScreenBench } from '../bench';
import { bare, button, byTestId, settle, text, typeInto } from '../driver';
import { scrolling, searchKeystrokes, tabSwitches, write } from '../steps';

const shows = (products: number, entries: number) => () =>
  text('[data-testid="catalogue-count"]') === `${products} RÉFÉRENCES` && text('[data-testid="history-count"]') === `${entries} ENTRÉES` &&
  byTestId('catalogue-rows')?.getAttribute('data-row-count') === String(products);

export const productsBench: ScreenBench = {
  screen: 'Produits',
  tab: 'products',
  tables: ['products', 'stockMovements'],
  async run({ tables }) {
    const products = tables.products as Array<Product & { id: number }>;
    // The movements in the store's date order, newest first, as the screen reads them.
    const movements = (tables.stockMovements as Array<StockMovement & { id: number }>).slice().sort(compareByField('date')).reverse();
    const screenPass = () => ({ totals: catalogueTotals(products), entries: historyEntries(movements, products).length });
    const { ms: bareMs, result } = bare(screenPass);
    const figures = await tabSwitches('Produits', 'products', shows(products.length, result.entries), bareMs);

    figures.push(await scrolling('Produits', 'catalogue', 'catalogue-rows'));
    const entries = historyEntries(movements, products);
    figures.push(...(await searchKeystrokes('Produits', {
      measure: 'catalogue search',
      field: () => document.querySelector<HTMLInputElement>('input[aria-label="Recherche produits cosmétiques"]')!,
      query: 'savon rose 2',
      expected: (query) => products.filter((product) => matchesSearch(query, catalogueSearchValues(product))).length,
      shows: (count) => text('[data-testid="catalogue-count"]') === `${count} RÉFÉRENCES`,
    })));
    figures.push(...(await searchKeystrokes('Produits', {
      measure: 'entry history search',
      field: () => document.querySelector<HTMLInputElement>('input[aria-label="Recherche historique des entrées"]')!,
      query: 'huile coco',
      expected: (query) => entries.filter((entry) => matchesSearch(query, historySearchValues(entry))).length,
      shows: (count) => text('[data-testid="history-count"]') === `${count} ENTRÉES`,
    })));

    // A restock through the entry form: the catalogue and the history both show it.
    const restocked = products[41];
    button('Nouveau Cosmétique').click();
    await settle();
    const form = document.querySelector('form[aria-label^="Nouveau produit"]')!;
    const [name, quantity, buy, sell] = ['Ex: Crème visage', 'Quantité > 0', 'Prix de revient', 'Prix public'].map(
      (placeholder) => form.querySelector<HTMLInputElement>(`input[placeholder^="${placeholder}"]`)!,
    );
    typeInto(name, restocked.name);
    typeInto(quantity, '12');
    typeInto(buy, String(restocked.buyPrice));
    typeInto(sell, String(restocked.sellPrice));
    await settle();
    const { ms: writeBare } = bare(() => ({ totals: catalogueTotals(products), entries: historyEntries(movements, products).length + 1 }));
    figures.push(await write('Produits', 'restock through the entry form', () => button('Valider / Ajouter au stock').click(),
      () => text('[data-testid="history-count"]') === `${result.entries + 1} ENTRÉES`, writeBare));
    return figures;
  },
};
