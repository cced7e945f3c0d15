import { describe, expect, it } from 'vitest';
import { findWord, linesOf, readPdf } from '../documents/testing/readPdf';
import { buildLowStockDocument } from './lowStockPdf';

const HEAD = 'Produit cosmétique Quantité restante';

describe('low-stock list document', () => {
  it('has its title and head row even without any product', async () => {
    const { pages, words } = readPdf(await buildLowStockDocument([]), 'stocks-bas-vide');
    expect(pages.map(linesOf)).toEqual([['Liste des stocks cosmétiques bas', HEAD]]);
    expect(findWord(words[0], 'Liste').xMin).toBeCloseTo(14, 0);
  });

  it('runs fifty products onto a second page with the head row repeated', async () => {
    const products = Array.from({ length: 50 }, (_, i) => ({ name: `Produit ${i + 1}`, currentStock: i === 0 ? -2 : (i % 11) / 2 }));
    const { pages } = readPdf(await buildLowStockDocument(products), 'stocks-bas');
    expect(pages).toHaveLength(2);
    const [first, second] = pages.map(linesOf);
    expect(first.slice(0, 4)).toEqual(['Liste des stocks cosmétiques bas', HEAD, 'Produit 1 -2', 'Produit 2 0.5']);
    expect(second[0]).toBe(HEAD);
    expect([...first.slice(2), ...second.slice(1)]).toEqual(products.map((p) => `${p.name} ${p.currentStock}`));
  });
});
