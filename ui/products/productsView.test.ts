import { describe, expect, it } from 'vitest';
import { CORPUS_BLOCK_ROWS, matchesSearch, ProductUnit, searchPredicate, searchText, type Product, type StockMovement } from '../store';
import {
  catalogueSearchValues,
  catalogueTotals,
  catalogueSearchText,
  filterBySearch,
  historyEntries,
  entryCorpus,
  historySearchText,
  historySearchValues,
  marginText,
  stockWords,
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

describe('entry history search', () => {
  // Movements newest first over a few blocks of the joined texts: entries of four products, sales
  // in between, some of a product that is not listed.
  const move = (id: number, productId: number, type: StockMovement['type'], date: Date): StockMovement & { id: number } => ({
    id, productId, type, date, quantityAdded: (id % 7) + 1, previousStock: 0, newStock: 1, costPriceAtTime: 100 * (id % 13),
    ...(id % 3 === 0 ? { sellPriceAtTime: 1200 } : {}), comment: id % 5 === 0 ? 'Livraison Pot' : '',
  });
  const at = (index: number) => new Date(Date.UTC(2026, 4, 31) - index * 3_600_000);
  const all = Array.from({ length: 2 * CORPUS_BLOCK_ROWS + 300 }, (_, index) => {
    const id = 3 * CORPUS_BLOCK_ROWS - index;
    return move(id, (id % 5) + 1, id % 4 === 0 ? 'OUT' : 'IN', at(index));
  });
  const catalogue = (names: Record<number, string>) =>
    Object.entries(names).map(([id, name]) => productRecord({ id: Number(id), name, buyPrice: 1200.5, unit: ProductUnit.OTHER, otherUnit: 'Pot' }));
  const fresh = (movements: readonly StockMovement[], products: readonly Product[], query: string) =>
    historyEntries(movements, products).filter((entry) => matchesSearch(query, historySearchValues(entry)));
  const searched = (movements: readonly StockMovement[], products: readonly Product[], query: string) =>
    entryCorpus.find(historyEntries(movements, products), query, Infinity, undefined);

  it('finds at each keystroke, through writes and catalogue changes, what testing every entry finds', () => {
    let movements: readonly StockMovement[] = all;
    let products = catalogue({ 1: 'Crème visage', 2: 'Savon', 3: 'Huile coco', 4: 'Lait' });
    const steps: Array<[string, () => void]> = [
      ['as loaded', () => undefined],
      ['a sale: the stock of products changed, not their texts', () => {
        movements = [move(80_000, 2, 'OUT', at(-1)), ...movements];
        products = products.map((product) => ((product.id ?? 0) <= 2 ? { ...product, currentStock: product.currentStock - 1 } : product));
      }],
      ['a restock in front, its product changed', () => {
        movements = [move(90_000, 3, 'IN', at(-1)), ...movements];
        products = products.map((product) => (product.id === 3 ? { ...product, currentStock: 40, buyPrice: 1300 } : product));
      }],
      ['a product renamed', () => (products = products.map((product) => (product.id === 2 ? { ...product, name: 'Savon rose' } : product)))],
      ['a product removed', () => (products = products.filter((product) => product.id !== 1))],
      ['a listed product for the entries that had none', () => (products = [...products, ...catalogue({ 5: 'Crème mains' })])],
      ['a movement whose date is no date', () => (movements = [...movements.slice(0, 10), { ...movements[10], date: 'hier' as never }, ...movements.slice(11)])],
    ];
    for (const [, change] of steps) {
      change();
      for (const word of ['crème 1', 'savon r', 'huile coco', 'livraison pot', '2026-05-3', '1.200 ar 1200']) {
        for (let end = 1; end <= word.length; end += 1) {
          const query = word.slice(0, end);
          expect(searched(movements, products, query)).toEqual(fresh(movements, products, query));
        }
      }
    }
  });
});
