import { describe, expect, it } from 'vitest';
import { PaymentMethod } from '../store';
import { useTimeZone } from '../store/formatters.cases';
import { buildA4Invoice } from './a4Invoice';
import { loadInvoiceData } from './invoiceData';
import { TABLE_MARGIN } from './table';
import { addSale, documentsDatabase, shopConfig, type SaleFixture } from './testing/fixtures';
import { findWord, linesOf, readPdf } from './testing/readPdf';

useTimeZone('Indian/Antananarivo');

const HEAD = 'Désignation Qté P.U (Ar) Total (Ar)';

async function invoiceOf(sale: SaleFixture, config: Parameters<typeof shopConfig>[0] | null = {}, name?: string) {
  const database = documentsDatabase();
  if (config) await database.config.add(shopConfig(config));
  const saleId = await addSale(database, sale);
  const doc = await buildA4Invoice((await loadInvoiceData(saleId, database))!);
  return readPdf(doc, name);
}

describe('A4 invoice', () => {
  it('prints header, references, lines, the VAT split of the total and the footer, in that order', async () => {
    const { pages } = await invoiceOf(
      {
        lines: [{ name: 'Crème hydratante', quantity: 2, price: 2500 }, { name: 'Savon', quantity: 1.5, price: 3333.33 }],
        totalAmount: 10000,
        customer: { name: 'Rasoa Be', phone: '032 40 000 01', address: 'Ivandry' },
        paymentMethod: PaymentMethod.MOBILE_MONEY,
      },
      { tvaPercentage: 20 },
      'facture-a4',
    );
    expect(pages).toHaveLength(1);
    expect(linesOf(pages[0])).toStrictEqual([
      'FACTURE',
      'Beauté Tana',
      'Rue 12, Analakely',
      'Tél: 034 11 222 33',
      'N° FACTURE: FAC-000001',
      'DATE: 15/06/2026 12:30',
      'MODE DE PAIEMENT: MOBILE_MONEY',
      'CLIENT:',
      'RASOA BE',
      'Contact: 032 40 000 01',
      'Adresse: Ivandry',
      HEAD,
      'Crème hydratante 2 2.500 Ar 5.000 Ar',
      'Savon 1.5 3.333 Ar 5.000 Ar',
      'TOTAL HT: 8.333 Ar',
      'TVA (20%): 1.667 Ar',
      'TOTAL À PAYER: 10.000 Ar',
      'Merci de votre confiance !',
      'Facture cosmétique générée numériquement via Beauté Tana',
    ]);
  });

  it('keeps the places of texts that fit, and moves what follows a wrapped text down by its extra lines', async () => {
    const step = (pt: number) => pt * (25.4 / 72) * 1.15;
    const baseline = (word: { yMax: number }, pt: number) => word.yMax - 0.207 * pt * (25.4 / 72);
    const short = (await invoiceOf({ customer: { name: 'Rasoa', phone: '032', address: 'Ivandry' } })).words[0];
    const long = (
      await invoiceOf({
        customer: {
          name: 'Société Cosmétiques Océan Indien – Import Export SARL Madagascar',
          phone: '+261 34 00 000 01 / +261 32 11 222 33 / +261 33',
          address: 'Ivandry',
        },
      }, { shopAddress: 'Immeuble Fitaratra, Lot IVG 201 Bis, Avenue de l’Indépendance, Analakely, Antananarivo 101, Province d’Antananarivo, Madagascar' }, 'facture-a4-textes-longs')
    ).words[0];
    // The name takes four lines at 11 pt in capitals, the telephone two at 9 pt, the shop's address two at 10 pt.
    expect(baseline(findWord(short, 'Contact:'), 9)).toBeCloseTo(63, 1);
    expect(baseline(findWord(short, 'Adresse:'), 9)).toBeCloseTo(68, 1);
    const header = step(10);
    expect(baseline(findWord(long, 'Tél:'), 9)).toBeCloseTo(38 + header, 1);
    expect(baseline(findWord(long, 'Contact:'), 9)).toBeCloseTo(63 + header + 3 * step(11), 1);
    expect(baseline(findWord(long, 'Adresse:'), 9)).toBeCloseTo(68 + header + 3 * step(11) + step(9), 1);
    const pushed = header + 3 * step(11) + step(9);
    expect(findWord(long, 'Désignation').yMin - findWord(short, 'Désignation').yMin).toBeCloseTo(pushed, 1);
    for (const word of long) expect(word.xMin >= 14 && word.xMax <= 196, word.text).toBe(true);
  });

  it('without VAT prints the amount to pay alone, 10 mm below the table end', async () => {
    const { pages, words } = await invoiceOf({ lines: [{ name: 'Savon', quantity: 1, price: 1200 }] }, { tvaPercentage: 0 });
    expect(pages[0]).not.toMatch(/TOTAL HT|TVA/);
    const rowText = findWord(words[0], 'Savon');
    const tableEnd = rowText.yMax + 3; // the row's 3 mm inner margin below its text
    const total = findWord(words[0], 'PAYER:');
    expect(total.yMax - 0.207 * 12 * (25.4 / 72)).toBeCloseTo(tableEnd + 10, 0);
  });

  it.each<[string, SaleFixture, string[]]>([
    [
      'on credit with a due date',
      { isCredit: true, paymentMethod: PaymentMethod.MOBILE_MONEY, paymentDate: new Date('2026-12-20T00:00:00.000Z') },
      ['MODE DE PAIEMENT: DETTE CLIENT', 'NB: Règlement de dette - échéance 20/12/2026 03:00'],
    ],
    ['on credit without a due date', { isCredit: true }, ['MODE DE PAIEMENT: DETTE CLIENT', 'NB: Règlement de dette']],
    ['without a payment method', { paymentMethod: undefined as never }, ['MODE DE PAIEMENT:']],
    ['to a walk-in customer with a name alone', { walkInCustomerName: 'Hery' }, ['HERY', 'Contact: N/A', 'Adresse: N/A']],
    ['to nobody in particular', {}, ['CLIENT:', 'CLIENT DE PASSAGE']],
    ['whose product was deleted', { lines: [{ name: null, quantity: 2, price: 1500 }] }, ['Produit cosmétique inconnu 2 1.500 Ar 3.000 Ar']],
  ])('a sale %s', async (_case, sale, expected) => {
    const lines = linesOf((await invoiceOf({ lines: [{ name: 'Savon' }], ...sale })).pages[0]);
    for (const line of expected) expect(lines).toContain(line);
    if (!sale.isCredit) expect(lines.join('\n')).not.toContain('NB:');
  });

  it('without a configuration prints the default shop name and address', async () => {
    const lines = linesOf((await invoiceOf({ lines: [{ name: 'Savon' }] }, null)).pages[0]);
    expect(lines.slice(0, 3)).toStrictEqual(['FACTURE', 'VELORANE', 'Antananarivo, Madagascar']);
    expect(lines.at(-1)).toBe('Facture cosmétique générée numériquement via VELORANE');
  });

  it('continues a long table with its head repeated; totals and footer stand on the last page', async () => {
    const sixty = Array.from({ length: 60 }, (_v, i) => ({ name: `Produit ${i + 1}`, quantity: 1, price: 1000 }));
    const { pages, words } = await invoiceOf({ lines: sixty, isCredit: true }, { tvaPercentage: 20 }, 'facture-a4-longue');
    const last = pages.length - 1;
    expect(pages.length).toBeGreaterThan(1);
    for (const page of pages) expect(linesOf(page)).toContain(HEAD);
    expect(linesOf(pages[last]).slice(-6)).toStrictEqual([
      'TOTAL HT: 50.000 Ar',
      'TVA (20%): 10.000 Ar',
      'TOTAL À PAYER: 60.000 Ar',
      'NB: Règlement de dette',
      'Merci de votre confiance !',
      'Facture cosmétique générée numériquement via Beauté Tana',
    ]);
    expect(pages.slice(0, last).join('')).not.toMatch(/TOTAL|Merci/);
    expect(findWord(words[last], 'Produit').yMin).toBeLessThan(findWord(words[last], 'HT:').yMin);
  });

  it.each([18, 20, 46])('moves the totals and footer to a new page when %i lines leave no room below the table', async (count) => {
    const lines = Array.from({ length: count }, (_v, i) => ({ name: `Produit ${i + 1}` }));
    const { pages, words } = await invoiceOf({ lines, isCredit: true }, { tvaPercentage: 20 });
    const tablePages = pages.filter((page) => page.includes(HEAD)).length;
    expect(pages).toHaveLength(tablePages + 1);
    const last = words.at(-1)!;
    expect(findWord(last, 'HT:').yMin).toBeGreaterThan(TABLE_MARGIN + 5);
    expect(findWord(last, 'HT:').yMax).toBeLessThan(TABLE_MARGIN + 12);
    expect(linesOf(pages.at(-1)!).at(-1)).toBe('Facture cosmétique générée numériquement via Beauté Tana');
  });
});
