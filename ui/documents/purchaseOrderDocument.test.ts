import { describe, expect, it } from 'vitest';
import { useTimeZone } from '../store/formatters.cases';
import { buildPurchaseOrder, type PurchaseOrder } from './purchaseOrderDocument';
import { shopConfig } from './testing/fixtures';
import { PNG_LOGO } from './testing/logos';
import { findWord, lineSegments, linesOf, readPdf } from './testing/readPdf';

useTimeZone('Indian/Antananarivo');

const HEAD = 'Désignation Unité Qté P.U achat (Ar) Total (Ar)';
const SIGNATURES = ['Signature fournisseur Signature / cachet boutique cosmétique', 'Document généré via Beauté Tana'];

function order(fields: Partial<PurchaseOrder> = {}): PurchaseOrder {
  return {
    orderNumber: 'BC-20261214083015',
    date: new Date('2026-12-14T00:00:00.000Z'),
    supplierName: 'Beauté Import',
    supplierPhone: '',
    supplierAddress: '',
    notes: '',
    items: [],
    ...fields,
  };
}

const manyItems = (count: number) =>
  Array.from({ length: count }, (_v, i) => ({ productName: `Produit ${i + 1}`, unit: 'PIÈCE', quantity: 1, unitPrice: 1000 }));

async function read(po: PurchaseOrder, name?: string) {
  const doc = await buildPurchaseOrder(po, shopConfig({ logo: PNG_LOGO }));
  return { ...readPdf(doc, name), lines: lineSegments(doc.output(), 297) };
}

describe('purchase order document', () => {
  it('prints the supplier, the printable lines, the estimated total, the notes and the signature area', async () => {
    const { pages, lines } = await read(
      order({
        supplierPhone: '034 00 111 22',
        supplierAddress: 'Zone Forello, Tanjombato',
        notes: 'Livraison sous 8 jours.\nPaiement à 30 jours.',
        items: [
          { productName: 'Crème de jour', unit: 'PIÈCE', quantity: 3, unitPrice: 2500 },
          { productName: 'Sans quantité', unit: 'PIÈCE', quantity: 0, unitPrice: 9999 },
          { productName: '', unit: 'PIÈCE', quantity: 5, unitPrice: 9999 },
          { productName: 'Savon en vrac', unit: '', quantity: 1.5, unitPrice: 1000 },
        ],
      }),
      'bon-de-commande',
    );
    expect(pages).toHaveLength(1);
    expect(linesOf(pages[0])).toStrictEqual([
      'BON DE COMMANDE',
      'Beauté Tana',
      'Rue 12, Analakely',
      'Tél: 034 11 222 33',
      'N° BON: BC-20261214083015',
      'DATE: 14/12/2026 03:00',
      'FOURNISSEUR:',
      'BEAUTÉ IMPORT',
      'Contact: 034 00 111 22',
      'Adresse: Zone Forello, Tanjombato',
      HEAD,
      'Crème de jour PIÈCE 3 2.500 Ar 7.500 Ar',
      'Savon en vrac - 1.5 1.000 Ar 1.500 Ar',
      'TOTAL ESTIMATIF: 9.000 Ar',
      'OBSERVATIONS:',
      'Livraison sous 8 jours.',
      'Paiement à 30 jours.',
      ...SIGNATURES,
    ]);
    expect(lines).toStrictEqual([
      { x1: 20, y1: 265, x2: 70, y2: 265 },
      { x1: 130, y1: 265, x2: 190, y2: 265 },
    ]);
  });

  it('without lines, notes or supplier details: head row alone, 0 Ar, "À préciser", "-" for an invalid date', async () => {
    const { pages } = await read(order({ supplierName: '', date: new Date(Number.NaN) }));
    const lines = linesOf(pages[0]);
    expect(lines.slice(4)).toStrictEqual(['N° BON: BC-20261214083015', 'DATE: -', 'FOURNISSEUR:', 'À PRÉCISER', HEAD, 'TOTAL ESTIMATIF: 0 Ar', ...SIGNATURES]);
  });

  it('continues a 40-line order on a second page with its head repeated', async () => {
    const { pages } = await read(order({ items: manyItems(40) }));
    expect(pages).toHaveLength(2);
    expect(linesOf(pages[1])).toContain(HEAD);
    expect(linesOf(pages[1]).slice(-3)).toStrictEqual(['TOTAL ESTIMATIF: 40.000 Ar', ...SIGNATURES]);
  });

  it('moves the total and notes, with the signatures, to a new page when the table ends too low for them', async () => {
    const { pages, words, lines } = await read(order({ items: manyItems(19), notes: 'Livrer le matin.' }));
    expect(pages).toHaveLength(2);
    expect(pages[0]).not.toMatch(/TOTAL|OBSERVATIONS|Signature/);
    expect(linesOf(pages[1])).toStrictEqual(['TOTAL ESTIMATIF: 19.000 Ar', 'OBSERVATIONS:', 'Livrer le matin.', ...SIGNATURES]);
    expect(findWord(words[1], 'ESTIMATIF:').yMax).toBeLessThan(30);
    expect(lines.map((line) => line.y1)).toStrictEqual([265, 265]);
  });

  it.each([
    [70, 2, 'below the notes'],
    [115, 3, 'on a page of their own, the notes ending too close to them'],
  ])('runs %i lines of notes over pages, every line kept, on %i pages with the signatures %s', async (count, pageCount) => {
    const notes = Array.from({ length: count }, (_v, i) => `Condition ${i + 1}`).join('\n');
    const { pages } = await read(order({ items: manyItems(1), notes }));
    expect(pages).toHaveLength(pageCount);
    const conditions = pages.flatMap(linesOf).filter((line) => line.startsWith('Condition '));
    expect(conditions).toStrictEqual(Array.from({ length: count }, (_v, i) => `Condition ${i + 1}`));
    expect(linesOf(pages.at(-1)!).slice(-2)).toStrictEqual(SIGNATURES);
    if (pageCount === 3) expect(linesOf(pages[2])).toStrictEqual(SIGNATURES);
  });

  it.each([16, 17, 18, 20])('after %i lines, notes longer than a page keep their heading with their first lines, above the margin', async (count) => {
    const notes = Array.from({ length: 90 }, (_v, i) => `Condition ${i + 1}`).join('\n');
    const { words } = await read(order({ items: manyItems(count), notes }));
    const page = words.findIndex((list) => list.some((word) => word.text === 'OBSERVATIONS:'));
    const heading = findWord(words[page], 'OBSERVATIONS:');
    expect(heading.yMax).toBeLessThan(297 - 14.11);
    const first = words[page].filter((word) => word.text === 'Condition').map((word) => word.yMin);
    expect(first.length).toBeGreaterThanOrEqual(2);
    expect(Math.min(...first)).toBeGreaterThan(heading.yMax);
    for (const word of words.flat()) expect(word.yMax, word.text).toBeLessThanOrEqual(287);
  });
});
