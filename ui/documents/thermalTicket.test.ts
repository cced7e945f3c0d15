import { describe, expect, it } from 'vitest';
import { PaymentMethod } from '../store';
import { useTimeZone } from '../store/formatters.cases';
import { loadInvoiceData } from './invoiceData';
import { buildThermalTicket } from './thermalTicket';
import { addSale, documentsDatabase, shopConfig, type SaleFixture } from './testing/fixtures';
import { findWord, lineSegments, linesOf, readPdf } from './testing/readPdf';

useTimeZone('Indian/Antananarivo');

const baselineOf7pt = (yMax: number) => yMax - 0.207 * 7 * (25.4 / 72);

async function ticketOf(sale: SaleFixture, config: Parameters<typeof shopConfig>[0] | null = {}, name?: string) {
  const database = documentsDatabase();
  if (config) await database.config.add(shopConfig(config));
  const saleId = await addSale(database, sale);
  const doc = await buildThermalTicket((await loadInvoiceData(saleId, database))!);
  const reading = readPdf(doc, name);
  return { ...reading, separators: lineSegments(doc.output(), reading.sizes[0].height).map((line) => line.y1) };
}

const lines = (count: number) => Array.from({ length: count }, (_v, i) => ({ name: `Produit ${i + 1}` }));

describe('thermal ticket', () => {
  it.each<[number, boolean, number]>([
    [0, false, 150],
    [1, false, 150],
    [4, false, 150],
    [3, true, 150],
    [5, false, 152],
    [4, true, 156],
    [10, false, 192],
    [10, true, 204],
  ])('%i lines, on credit %s: one page of 80 × %i mm', async (count, isCredit, height) => {
    const { sizes } = await ticketOf({ lines: lines(count), isCredit });
    expect(sizes).toStrictEqual([{ width: 80, height }]);
  });

  it('prints every step in order, prices without their suffix and the total with it', async () => {
    const { pages, separators } = await ticketOf(
      {
        lines: [{ name: 'Crème de jour', quantity: 2, price: 12500 }, { name: 'Savon', quantity: 1, price: 1500 }],
        totalAmount: 26500,
        isCredit: true,
        paymentDate: new Date('2026-12-20T00:00:00.000Z'),
        customer: { name: 'Rasoa Be', phone: '032 40 000 01', address: 'Ivandry' },
      },
      {},
      'ticket',
    );
    expect(linesOf(pages[0])).toStrictEqual([
      'Beauté Tana',
      'Rue 12, Analakely',
      'Tel: 034 11 222 33',
      'FACTURE PAPIER THERMIQUE',
      'N°: FAC-000001',
      'Date: 15/06/2026 12:30',
      'Mode: DETTE CLIENT',
      'CLIENT',
      'Rasoa Be',
      'Contact: 032 40 000 01',
      'Adresse: Ivandry',
      'Article Qté P.U Total',
      'Crème de jour 2 12.500 25.000',
      'Savon 1 1.500 1.500',
      'TOTAL 26.500 Ar',
      'Dette client - échéance 20/12/2026 03:00',
      'Merci de votre confiance !',
    ]);
    expect(separators).toStrictEqual([21, 61, 68, 88]);
  });

  it('without a shop telephone, customer or lines: no "Tel:", the walk-in label, the heads and separators kept', async () => {
    const { pages, words, separators } = await ticketOf({ paymentMethod: PaymentMethod.MOBILE_MONEY }, { shopPhone: '' });
    expect(linesOf(pages[0])).toStrictEqual([
      'Beauté Tana',
      'Rue 12, Analakely',
      'FACTURE PAPIER THERMIQUE',
      'N°: FAC-000001',
      'Date: 15/06/2026 12:30',
      'Mode: MOBILE_MONEY',
      'CLIENT',
      'Client de passage',
      'Article Qté P.U Total',
      'TOTAL 0 Ar',
      'Merci de votre confiance !',
    ]);
    expect(baselineOf7pt(findWord(words[0], 'THERMIQUE').yMax)).toBeCloseTo(22, 0);
    expect(separators).toStrictEqual([17, 48, 55, 59]);
  });

  it('puts an address without a telephone right under the name, the separator 5 mm below it', async () => {
    const { pages, words, separators } = await ticketOf({ walkInCustomerName: 'Hery', walkInCustomerAddress: 'Ivato', isCredit: true });
    const name = baselineOf7pt(findWord(words[0], 'Hery').yMax);
    const address = baselineOf7pt(findWord(words[0], 'Ivato').yMax);
    expect(address - name).toBeCloseTo(4, 0);
    expect(separators[1]).toBeCloseTo(address + 5, 0);
    expect(linesOf(pages[0])).toContain('Dette client');
  });

  it('wraps long texts inside the paper and grows by their extra lines, the page included', async () => {
    const step7 = 7 * (25.4 / 72) * 1.15;
    const step12 = 12 * (25.4 / 72) * 1.15;
    const sale = {
      lines: lines(10),
      customer: { name: 'Rasoa Be', phone: '032 40 000 01', address: 'Lot IVB 45 Bis, Rue Rainandriamampandry, Faravohitra, Antananarivo 101' },
    };
    const plain = await ticketOf(sale);
    const long = await ticketOf(
      sale,
      { shopName: 'Parfumerie et Cosmétiques du Grand Océan Indien Analakely', shopAddress: 'Immeuble Fitaratra, Lot IVG 201 Bis, Avenue de l’Indépendance, Antananarivo' },
      'ticket-textes-longs',
    );
    // The name takes two lines at 12 pt; the shop's address two at 7 pt; the customer's address two in both.
    const pushed = step12 + step7;
    expect(long.sizes).toStrictEqual([{ width: 80, height: Math.round((192 + step7 + pushed) * 100) / 100 }]);
    expect(plain.sizes).toStrictEqual([{ width: 80, height: Math.round((192 + step7) * 100) / 100 }]);
    expect(long.separators[0] - plain.separators[0]).toBeCloseTo(pushed, 1);
    const tel = baselineOf7pt(findWord(long.words[0], 'Tel:').yMax) - baselineOf7pt(findWord(plain.words[0], 'Tel:').yMax);
    expect(tel).toBeCloseTo(pushed, 1);
    for (const word of long.words[0]) expect(word.xMin >= 4 && word.xMax <= 76.3, word.text).toBe(true);
  });
});
