import { describe, expect, it } from 'vitest';
import { matchesSearch, ProductUnit, searchPredicate, searchText, type Product, type StockMovement } from '../store';
import {
  catalogueSearchValues,
  catalogueTotals,
  catalogueSearchText,
  filterBySearch,
  historyEntries,
  historySearchText,
  historySearchValues,
  marginText,
  nextSearchedList,
  stockWords,
  type SearchedList,
} from './productsView';
import { productRecord } from './testDatabase';

describe('stockWords', () => {
  it.each([
    [-1, 'rupture épuisé indisponible non disponible stock 0'],
    [0, 'rupture épuisé indisponible non disponible stock 0'],
    [0.5, 'disponible stock bas alerte faible'],
    [5, 'disponible stock bas alerte faible'],
    [5.5, 'disponible en stock'],
  ])('stock %d', (stock, words) => {
    expect(stockWords(stock)).toBe(words);
  });
});

describe('catalogue search', () => {
  const products: Product[] = [
    productRecord({ id: 1, name: 'Savon', currentStock: 0 }),
    productRecord({ id: 2, name: 'Lotion', currentStock: 3, entryDate: new Date('2026-05-23T00:00:00Z') }),
    productRecord({ id: 3, name: 'Crème', currentStock: 12, buyPrice: 1200, unit: ProductUnit.OTHER, otherUnit: 'Flacon' }),
  ];
  const names = (query: string) => filterBySearch(products, catalogueSearchText, query).map((p) => p.name);

  it.each([
    ['rupture', ['Savon']],
    ['alerte', ['Lotion']],
    ['disponible', ['Savon', 'Lotion', 'Crème']],
    ['2026-05-23', ['Lotion']],
    ['  FLACON ', ['Crème']],
    ['1200 1.200 ar', ['Crème']],
    ['1.200 ar', ['Crème']],
    ['   ', ['Savon', 'Lotion', 'Crème']],
  ])('%j finds %j', (query, expected) => {
    expect(names(query)).toEqual(expected);
  });

  it.each(['rupture', '1200 1.200 ar', ' SAVON ', '', 'x'])('answers %j as matchesSearch does', (query) => {
    for (const product of products) {
      const values = catalogueSearchValues(product);
      expect(searchPredicate(query)(searchText(values))).toBe(matchesSearch(query, values));
    }
  });

  it('totals every product and writes "+" before a margin of 0 or more', () => {
    expect(catalogueTotals(products)).toEqual({ buy: 3000 + 14400, sell: 4500 + 18000, margin: 1500 + 3600 });
    expect(catalogueTotals(undefined)).toEqual({ buy: 0, sell: 0, margin: 0 });
    expect([marginText(0), marginText(2500), marginText(-1234.5)]).toEqual(['+0 Ar', '+2.500 Ar', '-1.234 Ar']);
  });
});

describe('history search text', () => {
  const product = productRecord({ id: 1, name: 'Crème ΣΟΦΙΑΣ', unit: ProductUnit.OTHER, otherUnit: 'Pot', buyPrice: 1200.5 });
  const movement = (fields: Partial<StockMovement>): StockMovement & { id: number } => ({
    id: 1, productId: 1, type: 'IN', date: new Date('2026-05-23T00:00:00Z'), quantityAdded: 1e-7, previousStock: 0, newStock: 1,
    costPriceAtTime: 900, comment: 'Livraison ÉCLAT', ...fields,
  });
  it.each([
    ['its own sale price', movement({ sellPriceAtTime: 2500 })],
    ['the product\'s sale price', movement({})],
    ['no comment', movement({ comment: '' })],
  ])('is the text of its listed values, with %s', (_case, stored) => {
    const entry = { movement: stored, product };
    expect(historySearchText(entry)).toBe(searchText(historySearchValues(entry)));
  });
});

describe('historyEntries', () => {
  const move = (id: number, productId: number, type: StockMovement['type'], iso?: string): StockMovement => ({
    id, productId, type, date: iso ? new Date(iso) : (undefined as unknown as Date), quantityAdded: 1,
    previousStock: 0, newStock: 1, costPriceAtTime: 0, comment: '',
  });
  const products = [productRecord({ id: 1 }), productRecord({ id: 2, name: 'Savon' })];

  it('keeps the "IN" of listed products, latest date first, equal dates newest id first', () => {
    const movements = [
      move(1, 1, 'IN', '2026-05-23T00:00:00Z'),
      move(2, 1, 'OUT', '2026-05-30T00:00:00Z'),
      move(3, 2, 'IN', '2026-05-23T00:00:00Z'),
      move(4, 9, 'IN', '2026-06-01T00:00:00Z'),
      move(5, 2, 'IN', '2026-05-30T00:00:00Z'),
      move(6, 1, 'IN'),
    ];
    expect(historyEntries(movements, products).map((e) => e.movement.id)).toEqual([5, 3, 1, 6]);
    expect(historyEntries(movements, undefined)).toEqual([]);
  });
});

describe('nextSearchedList', () => {
  const items = ['Savon rose', 'Savon', 'Rose musquée', 'savonnette', 'Lait'];
  const lower = (item: string) => item.toLowerCase();

  it('answers at each keystroke what a search over every item answers', () => {
    let last: SearchedList<string> | undefined;
    for (const query of ['s', 'sa', 'sav', 'savon', 'savon ', 'savon r', 'savo', '', 'r', 'ro', 'lait', ' rose ']) {
      last = nextSearchedList(last, items, lower, query);
      expect(last.shown).toEqual(filterBySearch(items, lower, query));
    }
  });

  it('looks at every item again once the list is a new one', () => {
    const first = nextSearchedList(undefined, items, lower, 'savon');
    const grown = ['Savon au lait', ...items];
    expect(nextSearchedList(first, grown, lower, 'savon a').shown).toEqual(['Savon au lait']);
  });
});
