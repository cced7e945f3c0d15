import { describe, expect, it } from 'vitest';
import { findWord, linesOf, readPdf } from '../documents/testing/readPdf';
import type { InventoryLine } from '../store';
import { useTimeZone } from '../store/formatters.cases';
import { buildAutomaticInventoryDocument } from './automaticInventoryPdf';
import { buildManualInventoryDocument, notesPlacement } from './manualInventoryPdf';

useTimeZone('Indian/Antananarivo');

const AUTOMATIC_HEAD = 'Date du jour Produits cosmétiques Nombres Unité';
const line = (productName: string, theoreticalQuantity: number, countedQuantity: number, observation = ''): InventoryLine => ({
  productName, theoreticalQuantity, countedQuantity, observation,
});
const inventory = (items: InventoryLine[], notes = '') => ({
  date: new Date(Date.UTC(2026, 11, 14)), title: 'Fin de mois', responsible: '', reason: 'Contrôle', notes, items,
});

describe('automatic inventory report', () => {
  const row = (i: number) => ({ id: i, date: new Date(2026, 11, 14, 9, 12), productName: `Produit ${i}`, quantity: i / 4, unit: i % 2 ? 'PIÈCE' : 'flacon' });

  it('heads the rows shown with the moment of the report and their count, the rows keeping their own moment', async () => {
    const { pages, words } = readPdf(await buildAutomaticInventoryDocument([row(1), row(2)], new Date(2026, 11, 14, 10, 5)), 'inventaire-automatique');
    expect(pages.map(linesOf)).toEqual([[
      'INVENTAIRE AUTOMATIQUE',
      'Date du jour : 14/12/2026 10:05',
      'Nombre de produits cosmétiques : 2',
      AUTOMATIC_HEAD,
      '14/12/2026 09:12 Produit 1 0.25 PIÈCE',
      '14/12/2026 09:12 Produit 2 0.5 flacon',
    ]]);
    // 35 + 85 + 28 + 32 mm from the left margin; the quantity ends at its cell's right padding.
    expect(findWord(words[0], 'flacon').xMin).toBeCloseTo(14.11 + 35 + 85 + 28 + 3, 0);
    expect(findWord(words[0], '0.25').xMax).toBeCloseTo(14.11 + 35 + 85 + 28 - 3, 0);
  });

  it('prints the head row alone and the count 0 for no row, and repeats the head on further pages', async () => {
    expect(linesOf(readPdf(await buildAutomaticInventoryDocument([])).pages[0]).slice(2)).toEqual(['Nombre de produits cosmétiques : 0', AUTOMATIC_HEAD]);
    const { pages } = readPdf(await buildAutomaticInventoryDocument(Array.from({ length: 60 }, (_, i) => row(i + 1))));
    expect(pages.length).toBeGreaterThan(1);
    for (const page of pages.slice(1)) expect(linesOf(page)[0]).toBe(AUTOMATIC_HEAD);
  });
});

describe('manual inventory report', () => {
  it('prints its header lines, every line with its gap, the notes and both signatures', async () => {
    const eight = Array.from({ length: 8 }, (_, i) => line(`Produit ${i + 1}`, 10, 7, i === 0 ? 'cassé' : ''));
    const { pages } = readPdf(await buildManualInventoryDocument(inventory(eight, 'Réserve rangée.')), 'inventaire-manuel');
    expect(pages).toHaveLength(1);
    const lines = linesOf(pages[0]);
    expect(lines.slice(0, 5)).toEqual([
      'INVENTAIRE MANUEL', 'Titre : Fin de mois', 'Date programmée / réalisée : 14/12/2026 03:00', 'Responsable : -', 'Motif : Contrôle',
    ]);
    expect(lines.filter((text) => /^Produit \d 10 7 -3/.test(text))).toHaveLength(8);
    expect(lines).toContain('Produit 1 10 7 -3 cassé');
    expect(lines.slice(-2)).toEqual(['Notes : Réserve rangée.', `Signature responsable : ${'_'.repeat(31)} Signature gérant : ${'_'.repeat(31)}`]);
  });

  it('writes the gap of 0.1 and 0.3 as its plain number', async () => {
    const { words } = readPdf(await buildManualInventoryDocument(inventory([line('Gel', 0.1, 0.3)])));
    // The text wraps in its 20 mm column.
    const gap = words[0].filter((word) => /^[\d.]+$/.test(word.text) && word.xMin > 14.11 + 58 + 28 + 28).map((word) => word.text).join('');
    expect(gap).toBe('0.19999999999999998');
  });

  it.each<[number, number, { newPage: boolean; y: number }]>([
    [80, 1, { newPage: false, y: 90 }],
    [265, 1, { newPage: false, y: 270 }],
    [268, 1, { newPage: true, y: 20 }], // the notes at 270 would cross the table's last row
    [200, 30, { newPage: true, y: 20 }], // long notes would run into the signatures
  ])('places the notes after a table ending at %d mm (%d lines) at %o', (tableEnd, lines, placement) => {
    expect(notesPlacement(tableEnd, lines)).toEqual(placement);
  });

  it('never prints the notes or the signatures over the table, however long it is', async () => {
    for (let count = 14; count <= 30; count += 1) {
      const items = Array.from({ length: count }, (_, i) => line(`Produit ${i + 1}`, i, i + 1, i % 3 ? '' : 'une observation assez longue pour passer sur deux lignes'));
      const { words: pages } = readPdf(await buildManualInventoryDocument(inventory(items, 'Comptage fait en fin de journée.')));
      const notesPage = pages.findIndex((words) => words.some((word) => word.text === 'Notes'));
      const words = pages[notesPage];
      const notes = findWord(words, 'Notes');
      const signatures = words.filter((word) => word.text === 'Signature');
      expect(signatures, `${count} lines`).toHaveLength(2);
      expect(pages.slice(notesPage + 1).flat(), `${count} lines`).toEqual([]);
      const above = words.filter((word) => word.yMin < notes.yMin);
      for (const word of above) expect(word.yMax, `${count} lines: ${word.text}`).toBeLessThanOrEqual(notes.yMin);
      expect(words.filter((word) => word.yMin >= notes.yMin && word.text.startsWith('Produit')), `${count} lines`).toEqual([]);
      const beforeSignatures = words.filter((word) => word.yMin < signatures[0].yMin);
      expect(Math.max(...beforeSignatures.map((word) => word.yMax)), `${count} lines`).toBeLessThan(signatures[0].yMin);
    }
  }, 120_000); // seventeen documents, each read back through pdftotext
});
