import { describe, expect, it } from 'vitest';
import { createA4Document, setTextStyle, textAt, textCentred, textRight, textWrapped } from './page';
import { drawShopHeader, logoImageType } from './shopHeader';
import { drawTable, placeAfterTable, TABLE_MARGIN } from './table';
import { shopConfig } from './testing/fixtures';
import { BROKEN_LOGO, imagePlacement, PNG_LOGO } from './testing/logos';
import { findWord, linesOf, readPdf, type PdfWord } from './testing/readPdf';

// Helvetica's descent below the baseline in poppler's word boxes, as a share of the size.
const baselineOf = (word: PdfWord, sizePt: number) => word.yMax - 0.207 * sizePt * (25.4 / 72);
const centreOf = (word: PdfWord) => (word.xMin + word.xMax) / 2;
// Word boxes include the glyphs' side bearings: a few tenths of a millimetre.
const expectNear = (actual: number, expected: number, tolerance = 0.3) =>
  expect(Math.abs(actual - expected), `${actual} ≈ ${expected}`).toBeLessThanOrEqual(tolerance);

describe('texts', () => {
  it('places texts by their baseline: from x, centred on x, ending at x; wrapped lines 1.15 × the size apart', async () => {
    const doc = await createA4Document();
    setTextStyle(doc, { size: 10 });
    textAt(doc, 'Gauche', 20, 30);
    textCentred(doc, 'Milieu', 105, 40);
    textRight(doc, 'Droite', 190, 50);
    textWrapped(doc, 'Première ligne assez longue pour se couper\nDeuxième', 20, 60, 40);
    setTextStyle(doc, { size: 7 });
    textWrapped(doc, 'Petit texte coupé en deux lignes', 20, 100, 20);
    const [words] = readPdf(doc).words;

    expectNear(findWord(words, 'Gauche').xMin, 20);
    expectNear(baselineOf(findWord(words, 'Gauche'), 10), 30);
    expectNear(centreOf(findWord(words, 'Milieu')), 105);
    expectNear(findWord(words, 'Droite').xMax, 190);
    const first = baselineOf(findWord(words, 'Première'), 10);
    expectNear(first, 60);
    const wrapped = words.filter((word) => word.yMin > 55 && word.yMin < 90);
    expect(Math.max(...wrapped.map((word) => word.xMax))).toBeLessThanOrEqual(60.1);
    const rows = [...new Set(wrapped.map((word) => Math.round(baselineOf(word, 10) * 100) / 100))];
    expect(rows.length).toBeGreaterThanOrEqual(3);
    rows.slice(1).forEach((row, index) => expectNear(row - rows[index], 4.06, 0.05));
    expectNear(baselineOf(findWord(words, 'Deuxième'), 10), rows[rows.length - 1], 0.05);
    expectNear(baselineOf(findWord(words, 'lignes'), 7) - baselineOf(findWord(words, 'Petit'), 7), 2.84, 0.05);
  });

  it('prints the Western letters of the standard font as such', async () => {
    const doc = await createA4Document();
    textAt(doc, 'é É À ° è ç Ô ’ œ €', 20, 30);
    expect(readPdf(doc).pages[0].trim()).toBe('é É À ° è ç Ô ’ œ €');
  });
});

describe('A4 shop header', () => {
  it.each<[string, string, number, number, number[] | undefined]>([
    ['without a logo', '', 105, 20, undefined],
    ['with a logo', PNG_LOGO, 130, 12, [14, 10, 30, 20]],
    ['with a logo that cannot be drawn', BROKEN_LOGO, 130, 20, undefined],
  ])('%s', async (_case, logo, x, y0, image) => {
    const doc = await createA4Document();
    drawShopHeader(doc, shopConfig({ logo }), { text: 'FACTURE', size: 20, bold: false });
    const text = doc.output();
    const [words] = readPdf(doc).words;
    expectNear(centreOf(findWord(words, 'FACTURE')), x);
    expectNear(baselineOf(findWord(words, 'FACTURE'), 20), y0);
    expectNear(baselineOf(findWord(words, 'Tana'), 10), y0 + 8);
    expectNear(baselineOf(findWord(words, 'Analakely'), 10), y0 + 13);
    expectNear(baselineOf(findWord(words, 'Tél:'), 9), y0 + 18);
    expect(imagePlacement(text)).toStrictEqual(image);
  });

  it('falls back to the program name and the town, and leaves out an unset telephone', async () => {
    const doc = await createA4Document();
    drawShopHeader(doc, shopConfig({ shopName: '', shopAddress: '', shopPhone: '' }), { text: 'BON DE COMMANDE', size: 18, bold: true });
    expect(linesOf(readPdf(doc).pages[0])).toStrictEqual(['BON DE COMMANDE', 'VELORANE', 'Antananarivo, Madagascar']);
  });

  it.each([
    ['data:image/png;base64,AAAA', 'PNG'],
    ['data:image/jpeg;base64,AAAA', 'JPEG'],
    ['data:image/jpg;base64,AAAA', 'JPEG'],
    ['data:image/webp;base64,AAAA', 'WEBP'],
    ['data:image/gif;base64,AAAA', 'PNG'],
    ['data:image/svg+xml;base64,AAAA', 'PNG'],
    ['iVBORw0KGgo', 'PNG'],
  ])('image type of %s is %s', (logo, type) => {
    expect(logoImageType(logo)).toBe(type);
  });
});

describe('tables', () => {
  const columns = [
    { head: 'Désignation', width: 70 },
    { head: 'Unité', width: 24, align: 'center' as const },
    { head: 'Qté', width: 18, align: 'center' as const },
    { head: 'P.U achat (Ar)', width: 38, align: 'right' as const, headAlign: 'right' as const },
    { head: 'Total (Ar)', width: 38, align: 'right' as const, headAlign: 'right' as const },
  ];
  const row = (n: number) => [`Article ${n}`, 'PIÈCE', '1', '1.000 Ar', `${n}.000 Ar`];

  it('keeps fixed widths past the right margin and answers the bottom of its last row', async () => {
    const doc = await createA4Document();
    const end = drawTable(doc, { startY: 78, columns, rows: [row(1), row(2)] });
    const [words] = readPdf(doc).words;
    expectNear(findWord(words, 'Désignation').xMin, TABLE_MARGIN + 3);
    // 188 mm of columns from the 14.11 mm margin: the last cell's text ends 3 mm inside 202.11 mm.
    expect(findWord(words, '2.000').xMin).toBeGreaterThan(180);
    expectNear(words.filter((word) => word.text === 'Ar').at(-1)!.xMax, 202.11 - 3);
    expect(end).toBeGreaterThan(findWord(words, '2.000').yMax + 2.9);
    expect(end).toBeLessThan(findWord(words, '2.000').yMax + 4);
  });

  it('continues on new pages with the head row repeated, and ends on the last one', async () => {
    const doc = await createA4Document();
    const end = drawTable(doc, { startY: 78, columns, rows: Array.from({ length: 40 }, (_v, i) => row(i + 1)) });
    const { pages } = readPdf(doc);
    expect(pages).toHaveLength(2);
    for (const page of pages) expect(linesOf(page)[0]).toBe('Désignation Unité Qté P.U achat (Ar) Total (Ar)');
    expect(pages[1]).toContain('Article 40');
    expect(doc.getCurrentPageInfo().pageNumber).toBe(2);
    expect(end).toBeLessThan(297 - TABLE_MARGIN);
  });

  it('draws the head row alone when there are no rows', async () => {
    const doc = await createA4Document();
    const end = drawTable(doc, { startY: 78, columns, rows: [] });
    expect(linesOf(readPdf(doc).pages[0])).toStrictEqual(['Désignation Unité Qté P.U achat (Ar) Total (Ar)']);
    expect(end).toBeGreaterThan(78);
  });

  it('places a block below the table end when it fits, else at the top of a new page', async () => {
    const doc = await createA4Document();
    expect(placeAfterTable(doc, 200, 30, 275)).toBe(200);
    expect(doc.getNumberOfPages()).toBe(1);
    expect(placeAfterTable(doc, 250, 30, 275)).toBe(TABLE_MARGIN);
    expect(doc.getNumberOfPages()).toBe(2);
    expect(doc.getCurrentPageInfo().pageNumber).toBe(2);
    expect(placeAfterTable(doc, 250, 270, 275)).toBe(TABLE_MARGIN);
    expect(doc.getNumberOfPages()).toBe(3);
  });
});
