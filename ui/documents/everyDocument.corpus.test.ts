// Every kind of document built from generated records (long names, addresses, telephones and
// notes, 0 to 60 lines, characters from the whole Unicode range) and read back as a viewer would:
// on every page no two words overlap, every word lies inside the page and above its bottom margin,
// and every text of the record is found in the form the font prints.
import { describe, expect, it } from 'vitest';
import { buildLowStockDocument } from '../dashboard/lowStockPdf';
import { buildAutomaticInventoryDocument } from '../inventory/automaticInventoryPdf';
import { buildManualInventoryDocument } from '../inventory/manualInventoryPdf';
import { ContactType, PaymentMethod } from '../store';
import { seededRandom } from '../store/testing';
import { buildA4Invoice } from './a4Invoice';
import type { InvoiceData } from './invoiceData';
import type { PdfDocument } from './page';
import { printableText } from './printable';
import { buildPurchaseOrder, type PurchaseOrder } from './purchaseOrderDocument';
import { buildThermalTicket } from './thermalTicket';
import { shopConfig } from './testing/fixtures';
import { PNG_LOGO } from './testing/logos';
import { readPdf, type PdfWord } from './testing/readPdf';

/** A small seeded generator, so that a failing corpus can be built again. */
function random(seed: number) {
  const next = seededRandom(seed);
  const int = (min: number, max: number) => min + Math.floor(next() * (max - min + 1));
  const pick = <T,>(list: readonly T[]): T => list[int(0, list.length - 1)];
  const WORDS = [
    'Société', 'Cosmétiques', 'Océan', 'Indien', '–', 'Import', 'Export', 'SARL', 'Madagascar', 'Parfumerie',
    'Analakely', 'crème', 'hydratante', '50\u202fml', 'Ștefan', 'Łódź', '«', '»', 'œillet', '≥', '😀', 'Ñandú',
    'Crème', 'Éclat', 'l’huile', '°C', '€', 'Lot', 'N°', '12', 'Antananarivo', 'rue', 'Rasoa', 'Andrianaivo',
  ];
  // Anywhere in the code space but the surrogate halves, with more weight on the scripts people type.
  const anyCharacter = () => {
    const roll = next();
    const code = roll < 0.4 ? int(0x20, 0x24f) : roll < 0.85 ? int(0x250, 0xffff) : int(0x10000, 0x10ffff);
    return code >= 0xd800 && code <= 0xdfff ? 'x' : String.fromCodePoint(code);
  };
  const word = () => {
    const roll = next();
    if (roll < 0.5) return pick(WORDS);
    if (roll < 0.9) return Array.from({ length: int(1, 9) }, anyCharacter).join('');
    return 'X'.repeat(int(30, 70)); // a word longer than any column
  };
  const text = (maxWords: number, breaks = false) =>
    Array.from({ length: int(1, maxWords) }, () => word()).join(breaks && next() < 0.15 ? '\n' : ' ');
  const phone = () => (next() < 0.5 ? `+261 34 ${int(10, 99)} ${int(100, 999)} ${int(10, 99)}` : text(8));
  return { next, int, pick, text, phone };
}

type Random = ReturnType<typeof random>;

interface Sample {
  doc: PdfDocument;
  /** The texts the document must show, as the record holds them. */
  texts: string[];
  /** Bottom margin of the kind's pages, in mm. */
  bottomMargin: number;
}

function lineCount(r: Random, index: number): number {
  return [0, 60][index] ?? r.int(1, 59);
}

function invoiceData(r: Random, index: number): InvoiceData {
  const lines = Array.from({ length: lineCount(r, index) }, (_v, i) => ({
    id: i + 1, saleId: 1, productId: i + 1, productName: r.text(12),
    quantity: r.int(1, 999) / r.pick([1, 2, 4]), priceAtSale: r.int(0, 1_000_000), costAtSale: 0, profitAtSale: 0,
  }));
  const customer = r.pick([
    undefined,
    { walkIn: true as const, name: r.text(10), phone: r.phone(), address: r.text(16, true) },
    { id: 1, name: r.text(10), type: ContactType.CUSTOMER, balance: 0, phone: r.phone(), address: r.text(16, true) },
  ]);
  const isCredit = r.next() < 0.5;
  return {
    sale: {
      id: 1, date: new Date('2026-06-15T09:30:00.000Z'), totalAmount: lines.reduce((s, l) => s + l.quantity * l.priceAtSale, 0),
      totalProfit: 0, isSpecialCustomerProfit: false, paymentMethod: r.pick([PaymentMethod.CASH, PaymentMethod.MOBILE_MONEY]),
      isCredit, shiftId: 1, ...(isCredit && r.next() < 0.5 ? { paymentDate: new Date('2026-12-20T00:00:00.000Z') } : {}),
    },
    invoiceCustomer: customer,
    itemsWithProduct: lines,
    config: { id: 1, ...shopConfig({ shopName: r.text(14), shopAddress: r.text(24, true), shopPhone: r.phone(), logo: r.pick(['', PNG_LOGO]) }) },
    invoiceNum: 'FAC-000001',
    tvaPercent: r.pick([0, 20]),
  };
}

function invoiceTexts({ config, invoiceCustomer, itemsWithProduct }: InvoiceData, upperName: boolean): string[] {
  const customer = invoiceCustomer ? [upperName ? invoiceCustomer.name.toUpperCase() : invoiceCustomer.name, invoiceCustomer.phone ?? '', invoiceCustomer.address ?? ''] : [];
  return [config!.shopName, config!.shopAddress, config!.shopPhone, ...customer, ...itemsWithProduct.map((item) => item.productName)];
}

const KINDS: Record<string, (r: Random, index: number) => Promise<Sample>> = {
  'A4 invoice': async (r, index) => {
    const data = invoiceData(r, index);
    return { doc: await buildA4Invoice(data), texts: invoiceTexts(data, true), bottomMargin: 10 };
  },
  'thermal ticket': async (r, index) => {
    const data = invoiceData(r, index);
    return { doc: await buildThermalTicket(data), texts: invoiceTexts(data, false), bottomMargin: 4 };
  },
  'purchase order': async (r, index) => {
    const order: PurchaseOrder = {
      orderNumber: 'BC-20261214083015', date: new Date('2026-12-14T00:00:00.000Z'),
      supplierName: r.text(10), supplierPhone: r.phone(), supplierAddress: r.text(16, true),
      notes: r.next() < 0.2 ? '' : Array.from({ length: r.int(1, 40) }, () => r.text(30)).join('\n'),
      items: Array.from({ length: lineCount(r, index) }, () => ({
        productName: r.text(12), unit: r.text(2), quantity: r.int(1, 999) / 2, unitPrice: r.int(0, 1_000_000),
      })),
    };
    const config = shopConfig({ shopName: r.text(14), shopAddress: r.text(24, true), shopPhone: r.phone(), logo: r.pick(['', PNG_LOGO]) });
    const items = order.items.flatMap((item) => [item.productName, item.unit]);
    const texts = [config.shopName, config.shopAddress, config.shopPhone, order.supplierName.toUpperCase(), order.supplierPhone, order.supplierAddress, order.notes, ...items];
    return { doc: await buildPurchaseOrder(order, config), texts, bottomMargin: 10 };
  },
  'low-stock list': async (r, index) => {
    const products = Array.from({ length: lineCount(r, index) }, () => ({ name: r.text(14), currentStock: r.int(-5, 5) }));
    return { doc: await buildLowStockDocument(products), texts: products.map((p) => p.name), bottomMargin: 10 };
  },
  'automatic inventory': async (r, index) => {
    const rows = Array.from({ length: lineCount(r, index) }, (_v, i) => ({
      id: i + 1, date: new Date('2026-12-14T06:12:00.000Z'), productName: r.text(14), quantity: r.int(0, 9999) / 4, unit: r.text(2),
    }));
    const texts = rows.flatMap((row) => [row.productName, row.unit]);
    return { doc: await buildAutomaticInventoryDocument(rows, new Date('2026-12-14T07:05:00.000Z')), texts, bottomMargin: 10 };
  },
  'manual inventory': async (r, index) => {
    const inventory = {
      date: new Date('2026-12-14T00:00:00.000Z'), title: r.text(20), responsible: r.text(10), reason: r.text(20),
      notes: r.next() < 0.2 ? '' : Array.from({ length: r.int(1, 40) }, () => r.text(30)).join('\n'),
      items: Array.from({ length: lineCount(r, index) }, () => ({
        productName: r.text(10), theoreticalQuantity: r.int(0, 999), countedQuantity: r.int(0, 999), observation: r.text(10),
      })),
    };
    const texts = [inventory.title, inventory.responsible, inventory.reason, inventory.notes, ...inventory.items.flatMap((item) => [item.productName, item.observation])];
    return { doc: await buildManualInventoryDocument(inventory), texts, bottomMargin: 10 };
  },
};

const SAMPLES_PER_KIND = 4;
// Word boxes are the glyphs' height from the font's ascent to its descent; lines 1.15 × the size
// apart never touch, so any shared area is a text printed over another.
const TOUCH = 0.05;

function overlaps(a: PdfWord, b: PdfWord): boolean {
  return Math.min(a.xMax, b.xMax) - Math.max(a.xMin, b.xMin) > TOUCH && Math.min(a.yMax, b.yMax) - Math.max(a.yMin, b.yMin) > TOUCH;
}

const bare = (text: string) => text.replace(/\s+/g, '');

describe.each(Object.keys(KINDS))('%s built from generated records', (kind) => {
  it('prints every text once in its printable form, nothing over another, nothing off the page or below its margin', async () => {
    for (let index = 0; index < SAMPLES_PER_KIND; index += 1) {
      const seed = kind.length * 1000 + index;
      const { doc, texts, bottomMargin } = await KINDS[kind](random(seed), index);
      const { pages, sizes, words } = readPdf(doc, `${kind.replace(/\W+/g, '-')}-${index}`);
      const where = `${kind}, seed ${seed}`;
      const faults: string[] = [];
      words.forEach((page, p) => {
        const { width, height } = sizes[p];
        page.forEach((word, i) => {
          const inside = word.xMin >= 0 && word.yMin >= 0 && word.xMax <= width && word.yMax <= height - bottomMargin;
          if (!inside) faults.push(`page ${p + 1}: «${word.text}» outside at ${JSON.stringify(word)}`);
          for (const other of page.slice(i + 1)) {
            if (overlaps(word, other)) faults.push(`page ${p + 1}: «${word.text}» over «${other.text}»`);
          }
        });
      });
      expect(faults, where).toStrictEqual([]);
      const printed = bare(pages.join(''));
      for (const text of texts) expect(printed, `${where}: «${text}»`).toContain(bare(printableText(text)));
    }
  }, 120_000);
});
