// The products tab: catalogue and entry history over 3,000 products and 400,000 movements.
import { catalogueSearchValues, catalogueTotals, historyEntries, historySearchValues } from '../../../../../ui/products/productsView';
import { compareByField } from '../../../../../ui/store/reads/indexKeys';
import { matchesSearch, searchText, type Product, type StockMovement } from '../../../../../ui/store';
import type { Figure, ScreenBench } from '../bench';
import { bare, button, byTestId, settle, text, timed, typeInto } from '../driver';
import { planSearch, RIGHT_AFTER_OPENING, scrolling, searchKeystrokes, tabSwitches, typeSearch, write, type Search } from '../steps';

const shows = (products: number, entries: number) => () =>
  text('[data-testid="catalogue-count"]') === `${products} RÉFÉRENCES` && text('[data-testid="history-count"]') === `${entries} ENTRÉES` &&
  byTestId('catalogue-rows')?.getAttribute('data-row-count') === String(products);

const choosers = () => [...document.querySelectorAll<HTMLElement>('[role="combobox"][aria-label="Produit cosmétique"]')];
const listedEntries = () => document.querySelectorAll('[role="listbox"] [role="option"]').length;

/**
 * The purchase order builder: lines added (each with its product chooser), then a chooser taken
 * in hand until its list shows the entries in view, against a bare pass that makes as many entries.
 */
async function purchaseOrderLines(productCount: number): Promise<Figure[]> {
  const adds: number[] = [];
  for (let i = 0; i < 3; i += 1) {
    const before = choosers().length;
    adds.push(await timed(() => button('Ajouter une ligne').click(), () => choosers().length === before + 1, 'bon de commande : ligne'));
    await settle();
  }
  const chooser = choosers().at(-1)!;
  const listed = await timed(() => chooser.click(), () => listedEntries() > 0, 'bon de commande : choix');
  const entries = listedEntries();
  const { ms: bareMs } = bare(() => {
    const list = document.createElement('div');
    for (let i = 0; i < entries; i += 1) list.append(Object.assign(document.createElement('div'), { textContent: `Produit ${i}` }));
    return list.childElementCount;
  }, 3);
  chooser.click();
  await settle();
  for (let i = 0; i < 3; i += 1) {
    const rows = choosers();
    (rows.at(-1)!.closest('tr')!.querySelector('button:not([role])') as HTMLButtonElement).click();
    await settle(100);
  }
  return [
    { screen: 'Produits', measure: 'purchase order: a line added, with its product chooser (slowest of 3)', kind: 'key', ms: Math.max(...adds), note: `${productCount} products` },
    { screen: 'Produits', measure: "purchase order: a line's chooser taken in hand to its list shown", kind: 'key', ms: listed, bareMs, note: `${entries} of ${productCount + 1} entries drawn` },
  ];
}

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
    // Each entry's text as `matchesSearch` writes it, made once before any timing.
    const entryTexts = historyEntries(movements, products).map((entry) => searchText(historySearchValues(entry)));
    const historySearch: Search<number> = {
      measure: 'entry history search',
      field: () => document.querySelector<HTMLInputElement>('input[aria-label="Recherche historique des entrées"]')!,
      query: 'huile coco',
      expected: (query) => {
        const needle = query.trim().toLowerCase();
        return entryTexts.filter((text) => text.includes(needle)).length;
      },
      shows: (count) => text('[data-testid="history-count"]') === `${count} ENTRÉES`,
    };
    const historyPlan = planSearch(historySearch);
    const figures = await tabSwitches('Produits', 'products', shows(products.length, result.entries), bareMs, 'dashboard',
      () => typeSearch('Produits', historyPlan, RIGHT_AFTER_OPENING));

    figures.push(...(await purchaseOrderLines(products.length)));
    figures.push(await scrolling('Produits', 'catalogue', 'catalogue-rows'));
    figures.push(...(await searchKeystrokes('Produits', {
      measure: 'catalogue search',
      field: () => document.querySelector<HTMLInputElement>('input[aria-label="Recherche produits cosmétiques"]')!,
      query: 'savon rose 2',
      expected: (query) => products.filter((product) => matchesSearch(query, catalogueSearchValues(product))).length,
      shows: (count) => text('[data-testid="catalogue-count"]') === `${count} RÉFÉRENCES`,
    })));
    figures.push(...(await searchKeystrokes('Produits', historySearch, historyPlan)));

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
