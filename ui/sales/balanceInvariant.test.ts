// Random runs of sales, settlements and edits: whatever the order, each client owes exactly what
// remains on their debts, every sale is paid for once (an income entry, or its debt's payments
// and remainder), and the stock is what the lines took from it.
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { creditPaidTotal, creditRemaining, settleDebts } from '../debts';
import type { PaymentMethod, ShopDatabase } from '../store';
import type { CartLine } from './cart';
import { SaleRefusal, writeSale } from './posting';
import type { SaleFields } from './saleDraft';
import { addClient, addProduct, draft, line, openShift, salesDatabase, seededRandom, type StoredProduct } from './testShop';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));

let database: ShopDatabase;
beforeEach(() => {
  database = salesDatabase();
});
afterEach(async () => {
  await database.delete();
});

const INITIAL_STOCK = 1000;

async function checkInvariants(products: StoredProduct[]): Promise<void> {
  const [contacts, credits, sales, items, journal] = await Promise.all([
    database.contacts.toArray(),
    database.credits.toArray(),
    database.sales.toArray(),
    database.saleItems.toArray(),
    database.financialTransactions.toArray(),
  ]);
  for (const contact of contacts) {
    const owed = credits.filter((debt) => debt.contactId === contact.id).reduce((sum, debt) => sum + creditRemaining(debt), 0);
    expect(contact.balance).toBeCloseTo(owed, 6);
  }
  for (const sale of sales) {
    const entries = journal.filter((entry) => entry.referenceType === 'SALE' && entry.referenceId === sale.id);
    const debts = credits.filter((debt) => debt.description === `Vente à dette #${sale.id}`);
    if (sale.isCredit) {
      expect(entries).toEqual([]);
      expect(debts).toHaveLength(1);
      expect(debts[0].contactId).toBe(sale.customerId);
      expect(creditPaidTotal(debts[0]) + creditRemaining(debts[0])).toBeCloseTo(sale.totalAmount, 6);
    } else {
      expect(debts).toEqual([]);
      expect(entries.map((entry) => entry.amount)).toEqual([sale.totalAmount]);
    }
  }
  const settled = journal.filter((entry) => entry.category === 'CREDIT_REGLEMENT').reduce((sum, entry) => sum + entry.amount, 0);
  expect(credits.reduce((sum, debt) => sum + creditPaidTotal(debt), 0)).toBeCloseTo(settled, 6);
  for (const product of products) {
    const sold = items.filter((item) => item.productId === product.id).reduce((sum, item) => sum + item.quantity, 0);
    expect((await database.products.get(product.id))!.currentStock).toBe(INITIAL_STOCK - sold);
  }
}

it.each([1, 2, 3])('balances, journal and stock stay exact over a random run of sales, settlements and edits (seed %i)', async (seed) => {
  const next = seededRandom(seed);
  const pick = <T,>(list: readonly T[]): T => list[Math.floor(next() * list.length)];
  await openShift(database);
  const products: StoredProduct[] = [];
  for (const [sellPrice, buyPrice] of [[1500, 1000], [2750.5, 2000], [8000, 5200]]) {
    products.push(await addProduct(database, { name: `Produit ${sellPrice}`, sellPrice, buyPrice, currentStock: INITIAL_STOCK }));
  }
  const clients = [await addClient(database, 'Rasoa'), await addClient(database, 'Bao'), await addClient(database, 'Koto')];
  const shiftId = 1;
  const vatRate = 20;

  const randomCart = (): CartLine[] =>
    Array.from({ length: 1 + Math.floor(next() * 3) }, () => {
      const product = pick(products);
      return line(product, 1 + Math.floor(next() * 3), { price: product.sellPrice, stock: INITIAL_STOCK });
    });
  const randomPayment = (): Partial<SaleFields> => {
    const roll = next();
    if (roll < 0.3) return { paymentMethod: pick<PaymentMethod>(['ESPECE', 'MOBILE_MONEY']), paymentRef: 'MP' };
    if (roll < 0.85) return { isCredit: true, clientId: pick(clients) };
    return { isCredit: true, walkInName: `Passage ${Math.floor(next() * 100)}` };
  };

  let refusals = 0;
  for (let step = 0; step < 50; step += 1) {
    const roll = next();
    const saleIds = (await database.sales.toCollection().primaryKeys()) as number[];
    if (roll < 0.4 || saleIds.length === 0) {
      await writeSale(draft(randomCart(), { ...randomPayment(), vatRate }), shiftId, database);
    } else if (roll < 0.7) {
      const contactId = pick(await database.contacts.toCollection().primaryKeys()) as number;
      const unpaid = (await database.credits.where('contactId').equals(contactId).toArray()).filter((debt) => debt.status !== 'PAID');
      const owed = unpaid.reduce((sum, debt) => sum + creditRemaining(debt), 0);
      if (owed <= 0) continue;
      const amount = next() < 0.25 ? owed : Math.round(owed * next() * 100) / 100;
      if (amount <= 0) continue;
      const outcome = await settleDebts(
        {
          contactName: 'client', credits: unpaid.reverse(), amountText: String(amount), nextDueDay: '', reason: '',
          withAccounting: true, place: 'credits-screen',
        },
        database,
      );
      expect(outcome).toBe('settled');
    } else {
      const saleId = pick(saleIds);
      const stored = (await database.sales.get(saleId))!;
      const keepClient = next() < 0.6 && stored.isCredit;
      const payment = keepClient ? { isCredit: true, clientId: stored.customerId } : randomPayment();
      try {
        await writeSale(draft(randomCart(), { ...payment, vatRate, editingSaleId: saleId }), shiftId, database);
      } catch (error) {
        expect(error).toBeInstanceOf(SaleRefusal);
        refusals += 1;
      }
    }
    await checkInvariants(products);
  }
  expect(await database.sales.count()).toBeGreaterThan(10);
  expect(refusals).toBeLessThan(50);
});
