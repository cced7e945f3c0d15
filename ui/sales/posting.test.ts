import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { Credit, ShopDatabase } from '../store';
import {
  CLIENT_GONE,
  clientOfSaleGone,
  isDebtOfSale,
  paidDebtKeepsClient,
  SALE_NOT_FOUND,
  SaleRefusal,
  totalBelowPaid,
  writeSale,
} from './posting';
import { settleDebts } from '../debts';
import { addClient, addProduct, draft, line, openShift, salesDatabase, snapshot, type StoredProduct } from './testShop';

let database: ShopDatabase;
let shiftId: number;
let productA: StoredProduct;
beforeEach(async () => {
  database = salesDatabase();
  shiftId = await openShift(database);
  productA = await addProduct(database, { name: 'Crème A', sellPrice: 5000, buyPrice: 3000, currentStock: 10 });
});
afterEach(async () => {
  await database.delete();
});

const stockOf = async (productId: number) => (await database.products.get(productId))!.currentStock;

describe('a new sale', () => {
  it('paid in cash stores the sale, its line, the stock decrement with its movement and the income entry', async () => {
    const saleId = await writeSale(draft([line(productA, 2)], { vatRate: 20 }), shiftId, database);
    const [sale] = await database.sales.toArray();
    expect(sale).toEqual({
      id: saleId, date: expect.any(Date), totalAmount: 12000, totalProfit: 4000, isSpecialCustomerProfit: false,
      paymentMethod: 'ESPECE', isCredit: false, shiftId,
    });
    const now = sale.date;
    expect(await database.saleItems.toArray()).toEqual([
      { id: 1, saleId, productId: productA.id, quantity: 2, priceAtSale: 5000, costAtSale: 3000, profitAtSale: 4000 },
    ]);
    expect(await database.products.get(productA.id)).toMatchObject({ currentStock: 8, lastUpdated: now });
    expect(await database.stockMovements.toArray()).toEqual([
      { id: 1, productId: productA.id, date: now, quantityAdded: 2, type: 'OUT', previousStock: 10, newStock: 8, costPriceAtTime: 3000, comment: `Vente #${saleId}` },
    ]);
    expect(await database.financialTransactions.toArray()).toEqual([
      { id: 1, date: now, type: 'RECETTE', amount: 12000, category: 'VENTE', description: `Vente #${saleId}`, referenceId: saleId, referenceType: 'SALE', shiftId },
    ]);
    expect(await database.credits.count()).toBe(0);
  });

  it('on credit to a walk-in customer adds the client with the trimmed name, raises its balance and adds a pending debt', async () => {
    const cart = [line(productA, 2)];
    const fields = { isCredit: true, walkInName: '  Rakoto  ', walkInPhone: '  ', walkInAddress: ' Analakely ', settlementDate: '2026-06-15' };
    const saleId = await writeSale(draft(cart, { ...fields, vatRate: 20 }), shiftId, database);
    const [client] = await database.contacts.toArray();
    expect(client).toEqual({ id: 1, name: 'Rakoto', type: 'CLIENT', address: 'Analakely', balance: 12000 });
    const [sale] = await database.sales.toArray();
    expect(sale).toMatchObject({ customerId: 1, isCredit: true, paymentMethod: 'ESPECE', paymentDate: new Date('2026-06-15T00:00:00Z') });
    expect(Object.keys(sale).filter((key) => key.startsWith('walkIn'))).toEqual([]);
    expect(await database.credits.toArray()).toEqual([
      {
        id: 1, contactId: 1, type: 'CREDIT_CLIENT', amount: 12000, originalAmount: 12000, date: sale.date,
        dueDate: new Date('2026-06-15T00:00:00Z'), status: 'PENDING', description: `Vente à dette #${saleId}`,
      },
    ]);
    expect(await database.financialTransactions.count()).toBe(0);
  });

  it.each([
    ['mobile money keeps its reference as typed', 'MOBILE_MONEY', ' MP-42 ', { paymentRef: ' MP-42 ' }],
    ['mobile money keeps an empty reference', 'MOBILE_MONEY', '', { paymentRef: '' }],
    ['cash has no reference', 'ESPECE', 'ignored', {}],
  ] as const)('%s', async (_, paymentMethod, paymentRef, expected) => {
    await writeSale(draft([line(productA)], { paymentMethod, paymentRef }), shiftId, database);
    const [sale] = await database.sales.toArray();
    expect(sale.paymentRef).toBe((expected as { paymentRef?: string }).paymentRef);
    expect('paymentRef' in sale).toBe('paymentRef' in expected);
  });

  it('to a walk-in customer in cash keeps the typed walk-in fields, trimmed, and no client', async () => {
    await writeSale(draft([line(productA)], { walkInName: ' Soa ', walkInPhone: '034 11', walkInAddress: '' }), shiftId, database);
    const [sale] = await database.sales.toArray();
    expect(sale).toMatchObject({ walkInCustomerName: 'Soa', walkInCustomerPhone: '034 11' });
    expect('walkInCustomerAddress' in sale || 'customerId' in sale).toBe(false);
    expect(await database.contacts.count()).toBe(0);
  });

  it('keeps the line of a product deleted since, without any stock change', async () => {
    const gone = await addProduct(database, { name: 'Savon', currentStock: 4 });
    await database.products.delete(gone.id);
    await writeSale(draft([line(gone, 2), line(productA, 1)]), shiftId, database);
    expect((await database.saleItems.toArray()).map((item) => item.productId)).toEqual([gone.id, productA.id]);
    expect((await database.stockMovements.toArray()).map((movement) => movement.productId)).toEqual([productA.id]);
  });

  it.each([
    ['in cash', {}],
    ['on credit to a walk-in customer', { isCredit: true, walkInName: 'Rakoto' }],
  ])('%s with two lines 2 + 2 on a stock of 3 stores nothing at all', async (_, fields) => {
    const savon = await addProduct(database, { name: 'Savon', currentStock: 3 });
    const before = await snapshot(database);
    const posting = writeSale(draft([line(savon, 2), line(savon, 2)], fields), shiftId, database);
    await expect(posting).rejects.toThrow('Stock insuffisant pour Savon. Stock disponible: 1');
    expect(await snapshot(database)).toEqual(before);
  });

  it('on credit to a client deleted after being chosen is refused and stores nothing', async () => {
    const clientId = await addClient(database);
    await database.contacts.delete(clientId);
    const before = await snapshot(database);
    const posting = writeSale(draft([line(productA)], { isCredit: true, clientId }), shiftId, database);
    await expect(posting).rejects.toEqual(new SaleRefusal(CLIENT_GONE));
    expect(await snapshot(database)).toEqual(before);
  });
});

describe('an edited sale', () => {
  it('gives its old lines back, replaces its entry and keeps its date and number (cash, 2 × A into 3 × A)', async () => {
    const saleId = await writeSale(draft([line(productA, 2)]), shiftId, database);
    const { date } = (await database.sales.get(saleId))!;
    const laterShift = await openShift(database);
    await writeSale(draft([line(productA, 3)], { editingSaleId: saleId }), laterShift, database);

    const sales = await database.sales.toArray();
    expect(sales).toEqual([expect.objectContaining({ id: saleId, date, totalAmount: 15000, shiftId: laterShift })]);
    const movements = (await database.stockMovements.toArray()).map(({ type, previousStock, newStock, quantityAdded, costPriceAtTime, comment }) => ({
      type, previousStock, newStock, quantityAdded, costPriceAtTime, comment,
    }));
    expect(movements).toEqual([
      { type: 'OUT', previousStock: 10, newStock: 8, quantityAdded: 2, costPriceAtTime: 3000, comment: `Vente #${saleId}` },
      { type: 'ADJUST', previousStock: 8, newStock: 10, quantityAdded: 2, costPriceAtTime: 3000, comment: `Modification vente #${saleId} — retour ancienne ligne` },
      { type: 'OUT', previousStock: 10, newStock: 7, quantityAdded: 3, costPriceAtTime: 3000, comment: `Vente modifiée #${saleId}` },
    ]);
    expect(await database.saleItems.toArray()).toEqual([expect.objectContaining({ id: 2, saleId, quantity: 3 })]);
    expect(await database.financialTransactions.toArray()).toEqual([
      expect.objectContaining({ amount: 15000, description: `Vente modifiée #${saleId}`, referenceId: saleId, shiftId: laterShift }),
    ]);
  });

  it('checks the stock after the old lines are back: all of a product sold out can be sold again', async () => {
    const savon = await addProduct(database, { name: 'Savon', currentStock: 3 });
    const saleId = await writeSale(draft([line(savon, 3)]), shiftId, database);
    await writeSale(draft([line(savon, 2), line(savon, 1)], { editingSaleId: saleId }), shiftId, database);
    expect(await stockOf(savon.id)).toBe(0);
  });

  it('removes the fields that the new posting leaves absent', async () => {
    const clientId = await addClient(database);
    const saleId = await writeSale(
      draft([line(productA)], { paymentMethod: 'MOBILE_MONEY', paymentRef: 'MP1', walkInName: 'Soa', walkInPhone: '034' }),
      shiftId,
      database,
    );
    await writeSale(draft([line(productA)], { clientId, isCredit: true, settlementDate: '2026-07-01', editingSaleId: saleId }), shiftId, database);
    await writeSale(draft([line(productA)], { editingSaleId: saleId }), shiftId, database);
    const sale = (await database.sales.get(saleId))!;
    expect(Object.keys(sale).sort()).toEqual(
      ['date', 'id', 'isCredit', 'isSpecialCustomerProfit', 'paymentMethod', 'shiftId', 'totalAmount', 'totalProfit'],
    );
  });

  it('from cash to credit drops the income entry and adds the debt; back to cash undoes debt and balance', async () => {
    const clientId = await addClient(database, 'Rasoa', 1000);
    const saleId = await writeSale(draft([line(productA, 2)]), shiftId, database);
    await writeSale(draft([line(productA, 2)], { clientId, isCredit: true, editingSaleId: saleId }), shiftId, database);
    expect(await database.financialTransactions.count()).toBe(0);
    expect(await database.credits.toArray()).toMatchObject([{ contactId: clientId, amount: 10000, description: `Vente à dette #${saleId}` }]);
    expect((await database.contacts.get(clientId))!.balance).toBe(11000);

    await writeSale(draft([line(productA, 2)], { clientId, editingSaleId: saleId }), shiftId, database);
    expect(await database.credits.count()).toBe(0);
    expect((await database.contacts.get(clientId))!.balance).toBe(1000);
    expect(await database.financialTransactions.toArray()).toMatchObject([{ amount: 10000, description: `Vente modifiée #${saleId}` }]);
    expect(await stockOf(productA.id)).toBe(8);
  });

  it('of a sale gone meanwhile fails and stores nothing', async () => {
    const before = await snapshot(database);
    const posting = writeSale(draft([line(productA)], { editingSaleId: 99, isCredit: true, walkInName: 'Rakoto' }), shiftId, database);
    await expect(posting).rejects.toThrow(SALE_NOT_FOUND);
    expect(await snapshot(database)).toEqual(before);
  });
});

describe('an edited credit sale part of which was settled', () => {
  // Sales 1, 10 and 12 of one client on credit, 5 000 paid on sale 1's debt of 12 000.
  let clientId: number;
  let otherId: number;
  let debtOf: (saleId: number) => Promise<Credit | undefined>;
  beforeEach(async () => {
    clientId = await addClient(database);
    otherId = await addClient(database, 'Bao');
    productA = await addProduct(database, { name: 'Crème B', sellPrice: 6000, buyPrice: 2000, currentStock: 100 });
    for (let sale = 1; sale <= 12; sale += 1) {
      const credit = sale === 1 || sale === 10 || sale === 12;
      await writeSale(draft([line(productA, 2)], credit ? { clientId, isCredit: true } : {}), shiftId, database);
    }
    debtOf = async (saleId) => (await database.credits.toArray()).find((debt) => debt.description === `Vente à dette #${saleId}`);
    const request = { contactName: 'Rasoa', amountText: '5000', nextDueDay: '', reason: '', withAccounting: true, place: 'credits-screen' as const };
    expect(await settleDebts({ ...request, credits: [(await debtOf(1))!] }, database)).toBe('settled');
    expect((await database.contacts.get(clientId))!.balance).toBe(31000);
  });

  it('re-posted unchanged, carries the payment: the client owes 7 000 on it, not 12 000 again', async () => {
    const paidLine = (await debtOf(1))!.paymentHistory![0];
    await writeSale(draft([line(productA, 2)], { clientId, isCredit: true, editingSaleId: 1 }), shiftId, database);
    expect((await database.contacts.get(clientId))!.balance).toBe(31000);
    expect(await debtOf(1)).toMatchObject({
      amount: 7000, originalAmount: 12000, remainingAmount: 7000, status: 'PARTIAL', paymentHistory: [paidLine],
    });
    expect((await debtOf(10))!.amount).toBe(12000);
    expect((await debtOf(12))!.amount).toBe(12000);
    expect(await database.financialTransactions.toArray()).toMatchObject(
      expect.arrayContaining([expect.objectContaining({ category: 'CREDIT_REGLEMENT', amount: 5000 })]),
    );
  });

  it.each([
    ['raised, owes the difference', 3, 6000, 13000, 'PARTIAL'],
    ['lowered to what was paid, is paid off', 1, 5000, 0, 'PAID'],
  ])('%s', async (_, quantity, price, remaining, status) => {
    const cart = [line(productA, quantity, { price })];
    await writeSale(draft(cart, { clientId, isCredit: true, editingSaleId: 1 }), shiftId, database);
    expect(await debtOf(1)).toMatchObject({ remainingAmount: remaining, amount: remaining, status });
    expect((await database.contacts.get(clientId))!.balance).toBe(24000 + remaining);
  });

  it.each([
    ['into a cash sale', () => ({ clientId }), 6000, paidDebtKeepsClient(5000)],
    ['to another client', () => ({ isCredit: true, clientId: otherId }), 6000, paidDebtKeepsClient(5000)],
    ['to a walk-in customer', () => ({ isCredit: true, walkInName: 'Rakoto' }), 6000, paidDebtKeepsClient(5000)],
    ['below what was paid', () => ({ clientId, isCredit: true }), 2000, totalBelowPaid(4000, 5000)],
  ])('is refused %s and stores nothing', async (_, fields, price, message) => {
    const before = await snapshot(database);
    const posting = writeSale(draft([line(productA, 2, { price })], { ...fields(), editingSaleId: 1 }), shiftId, database);
    await expect(posting).rejects.toEqual(new SaleRefusal(message));
    expect(await snapshot(database)).toEqual(before);
  });
});

describe('an edited credit sale part of which was settled with a next due day', () => {
  // A sale on credit due on 1 June; a part payment moved its debt's due date to 1 July.
  let clientId: number;
  let saleId: number;
  const moved = new Date('2026-07-01T00:00:00.000Z');
  beforeEach(async () => {
    clientId = await addClient(database);
    saleId = await writeSale(draft([line(productA, 2)], { clientId, isCredit: true, settlementDate: '2026-06-01' }), shiftId, database);
    const [debt] = await database.credits.toArray();
    const request = { contactName: 'Rasoa', amountText: '4000', nextDueDay: '2026-07-01', reason: '', withAccounting: false, place: 'credits-screen' as const };
    expect(await settleDebts({ ...request, credits: [debt] }, database)).toBe('settled');
  });

  it.each([
    ['left as the sale had it, keeps the due date last agreed', '2026-06-01', moved],
    ['moved in the edit, takes the new day', '2026-08-15', new Date('2026-08-15T00:00:00.000Z')],
  ])('with its settlement day %s', async (_case, settlementDate, dueDate) => {
    await writeSale(draft([line(productA, 2)], { clientId, isCredit: true, settlementDate, editingSaleId: saleId }), shiftId, database);
    const [debt] = await database.credits.toArray();
    expect(debt).toMatchObject({ status: 'PARTIAL', remainingAmount: 6000, dueDate });
  });

  it('cannot be posted again once its client was deleted, and says why', async () => {
    await database.contacts.delete(clientId);
    const before = await snapshot(database);
    const posting = writeSale(draft([line(productA, 2)], { isCredit: true, walkInName: 'Rasoa', editingSaleId: saleId }), shiftId, database);
    await expect(posting).rejects.toEqual(new SaleRefusal(clientOfSaleGone(4000)));
    expect(clientOfSaleGone(4000)).toBe(
      "Le client de cette vente n'existe plus : les 4.000 Ar déjà réglés sur sa dette ne peuvent passer à un autre client. Cette vente ne peut pas être modifiée.",
    );
    expect(await snapshot(database)).toEqual(before);
  });
});

describe('the reversal of a cash sale', () => {
  it('finds its income entry by reference when the entry is tied to another shift (a restored file)', async () => {
    const saleId = await writeSale(draft([line(productA, 2)]), shiftId, database);
    const otherShift = await openShift(database);
    const [entry] = await database.financialTransactions.toArray();
    await database.financialTransactions.update(entry.id!, { shiftId: otherShift });
    await writeSale(draft([line(productA, 3)], { editingSaleId: saleId }), shiftId, database);
    expect(await database.financialTransactions.toArray()).toMatchObject([{ amount: 15000, referenceId: saleId, description: `Vente modifiée #${saleId}` }]);
  });

  it('keeps the client who left the list since, when no walk-in customer is named', async () => {
    const clientId = await addClient(database, 'Rasoa');
    const saleId = await writeSale(draft([line(productA, 2)], { clientId }), shiftId, database);
    await database.contacts.delete(clientId);
    // What the screen posts: the selector holds no client, the sale's own stays in the fields.
    await writeSale(draft([line(productA, 1)], { clientId, editingSaleId: saleId }), shiftId, database);
    expect(await database.sales.get(saleId)).toMatchObject({ customerId: clientId, totalAmount: 5000 });
  });
});

describe('the reversal of a credit sale', () => {
  it.each([
    ['Vente à dette #1', 1, true],
    ['Vente à dette #10', 1, false],
    ['Vente à dette #12', 1, false],
    ['Reprise — Vente à dette #1 (solde)', 1, true],
    ['Vente à dette #10 puis Vente à dette #1', 1, true],
    ['Vente à dette #1', 10, false],
    ['', 1, false],
  ])('«%s» names sale %d: %s', (description, saleId, expected) => {
    expect(isDebtOfSale(description, saleId)).toBe(expected);
  });

  it('leaves a debt moved to another contact, and lowers the balance by the old total, never below 0', async () => {
    const clientId = await addClient(database, 'Rasoa', 0);
    const otherId = await addClient(database, 'Bao', 0);
    const saleId = await writeSale(draft([line(productA, 2)], { clientId, isCredit: true }), shiftId, database);
    const [debt] = await database.credits.toArray();
    await database.credits.update(debt.id!, { contactId: otherId });
    await database.contacts.update(clientId, { balance: 4000 });
    await writeSale(draft([line(productA, 1)], { clientId, isCredit: true, editingSaleId: saleId }), shiftId, database);
    expect((await database.credits.toArray()).map((credit) => [credit.contactId, credit.amount])).toEqual([
      [otherId, 10000],
      [clientId, 5000],
    ]);
    expect((await database.contacts.get(clientId))!.balance).toBe(5000);
  });

  it('of a sale whose client was deleted since drops its debt and goes to the client chosen now', async () => {
    const clientId = await addClient(database, 'Rasoa');
    const saleId = await writeSale(draft([line(productA, 2)], { clientId, isCredit: true }), shiftId, database);
    await database.contacts.delete(clientId);
    await writeSale(draft([line(productA, 2)], { isCredit: true, walkInName: 'Rasoa bis', editingSaleId: saleId }), shiftId, database);
    const [client] = await database.contacts.toArray();
    expect(await database.credits.toArray()).toMatchObject([{ contactId: client.id, amount: 10000 }]);
    expect(client.balance).toBe(10000);
  });
});
