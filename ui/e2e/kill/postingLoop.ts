// Posts sales (and edits of posted sales) in a loop on the program's own database, while a test
// kills the engine at random moments. Each start first checks what the previous run left and
// reports it. The page that runs it says how a sale is posted and how messages reach the test.
import Dexie from 'dexie';
import { readSaleForEdit } from '../../sales/saleEdit';
import type { CartLine } from '../../sales/cart';
import { EMPTY_SALE_FIELDS, type SaleDraft, type SaleFields } from '../../sales/saleDraft';
import { db, type Product, type Sale, type Shift } from '../../store';
import { checkIntegrity, INITIAL_STOCK, SEEDED_CLIENTS } from './integrity';

export const VAT_RATE = 20;

export type PostingOutcome = { status: 'posted'; saleId: number } | { status: 'stopped'; why: string };

export interface PostingPage {
  /** Posts one sale (or an edit) through the program's posting. */
  post(draft: SaleDraft, shift: Shift | undefined): Promise<PostingOutcome>;
  /** Hands a message ("report", "posted", "problem") to the test. */
  send(kind: string, body: Record<string, unknown>): Promise<unknown>;
}

/** Fills an empty store with the shop to sell from; answers whether the store was empty. */
async function seed(): Promise<boolean> {
  if ((await db.products.count()) > 0) return false;
  await db.transaction('rw', db.products, db.contacts, db.shifts, db.config, async () => {
    const day = new Date();
    for (const [name, sellPrice, buyPrice] of [['Crème karité', 5000, 3000], ['Savon coco', 1250.5, 800], ['Huile argan', 18000, 12500], ['Lait rose', 3500, 2100], ['Baume miel', 999.99, 500]] as const) {
      await db.products.add({ name, sellPrice, buyPrice, currentStock: INITIAL_STOCK, unit: 'PIÈCE', entryDate: day, lastUpdated: day });
    }
    for (let client = 1; client <= SEEDED_CLIENTS; client += 1) {
      await db.contacts.add({ name: `Client ${client}`, type: 'CLIENT', phone: '', address: '', balance: 0 });
    }
    await db.shifts.add({ openDate: day, openBalance: 0, status: 'OUVERT' });
    await db.config.add({ shopName: 'Banc', shopAddress: '', shopPhone: '', shopNIF: '', shopSTAT: '', tvaPercentage: VAT_RATE, currency: 'Ar', logo: '' });
  });
  return true;
}

/** The durability that the program's read-write transactions ask of the engine. */
function durability(): Promise<string> {
  return db.transaction('rw', db.config, () => (Dexie.currentTransaction as unknown as { idbtrans: IDBTransaction }).idbtrans.durability);
}

const pick = <T,>(list: readonly T[]): T => list[Math.floor(Math.random() * list.length)];

function randomCart(products: (Product & { id: number })[]): CartLine[] {
  return Array.from({ length: 1 + Math.floor(Math.random() * 4) }, (_, index) => {
    const product = pick(products);
    return {
      rowId: `${product.id}-${Date.now()}-${index}`, productId: product.id, name: product.name,
      quantity: 1 + Math.floor(Math.random() * 3), price: product.sellPrice, cost: product.buyPrice, stock: INITIAL_STOCK,
    };
  });
}

function randomFields(): SaleFields {
  const roll = Math.random();
  if (roll < 0.3) return { ...EMPTY_SALE_FIELDS };
  if (roll < 0.5) return { ...EMPTY_SALE_FIELDS, paymentMethod: 'MOBILE_MONEY', paymentRef: `MP${Date.now()}` };
  if (roll < 0.8) return { ...EMPTY_SALE_FIELDS, isCredit: true, clientId: 1 + Math.floor(Math.random() * SEEDED_CLIENTS) };
  return { ...EMPTY_SALE_FIELDS, isCredit: true, walkInName: ` Passage ${Date.now() % 1000} `, walkInPhone: '034 00' };
}

async function postLoop(page: PostingPage): Promise<void> {
  const products = (await db.products.toArray()) as (Product & { id: number })[];
  const shift = await db.shifts.where('status').equals('OUVERT').first();
  const saleIds = (await db.sales.toCollection().primaryKeys()) as number[];
  for (let round = 0; ; round += 1) {
    const editing = saleIds.length > 0 && Math.random() < 0.3;
    let fields = randomFields();
    if (editing) {
      // An edit keeps the sale's client and way of payment, as loaded back from the store.
      const stored = (await db.sales.get(pick(saleIds))) as Sale & { id: number };
      fields = (await readSaleForEdit(stored, db)).fields;
    }
    const outcome = await page.post({ ...fields, cart: randomCart(products), vatRate: VAT_RATE }, shift);
    if (outcome.status !== 'posted') {
      await page.send('problem', { problem: `posting refused: ${outcome.why}` });
      return;
    }
    if (!editing) {
      saleIds.push(outcome.saleId);
      void page.send('posted', { saleId: outcome.saleId, round });
    }
  }
}

/** Posts one new sale through the page's posting and answers its number. */
export async function postOneSale(page: PostingPage): Promise<number> {
  const products = (await db.products.toArray()) as (Product & { id: number })[];
  const shift = await db.shifts.where('status').equals('OUVERT').first();
  const outcome = await page.post({ ...randomFields(), cart: randomCart(products), vatRate: VAT_RATE }, shift);
  if (outcome.status !== 'posted') throw new Error(`posting refused: ${outcome.why}`);
  return outcome.saleId;
}

/**
 * Checks what the previous run left, reports it, then posts until the process is killed (unless
 * `post` is false: a look at a store left by a simulated power cut). The first message is always
 * the report (or a problem); "posted" follows each new sale once it has committed.
 */
export async function runPostingPage(page: PostingPage, post = true): Promise<void> {
  try {
    const seeded = await seed();
    const report = await checkIntegrity(db, VAT_RATE);
    await page.send('report', { ...report, seeded, durability: await durability() });
    if (post) await postLoop(page);
  } catch (error) {
    await page.send('problem', { problem: `page failure: ${String(error)}` });
  }
}
