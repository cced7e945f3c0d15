// Editing a sale paid at once after its shift was closed: the closed shift's entries stay as the
// drawer was counted, and the open shift books only what comes in or goes back now.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation } from '../bridge/messages';
import { closeShift, findOpenShift, openShift } from '../cash/shifts';
import { salesInSpan } from '../dashboard/figures';
import { loadInvoiceData } from '../documents/invoiceData';
import type { FinancialTransaction, ShopDatabase } from '../store';
import { writeSale } from './posting';
import type { SaleFields } from './saleDraft';
import { addClient, addProduct, draft, line, salesDatabase, type StoredProduct } from './testShop';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));

let database: ShopDatabase;
let pot: StoredProduct;
beforeEach(async () => {
  vi.mocked(askConfirmation).mockResolvedValue(true);
  database = salesDatabase();
  pot = await addProduct(database, { name: 'Pot', sellPrice: 26_101, buyPrice: 20_000, currentStock: 100 });
});
afterEach(async () => {
  await database.delete();
});

async function newShift(): Promise<number> {
  expect(await openShift('0', database)).toBe('opened');
  return (await findOpenShift(database))!.id!;
}

async function endShift(): Promise<void> {
  expect(await closeShift((await findOpenShift(database))!, database)).toBe('closed');
}

/** Posts `quantity` pots, or re-posts sale `editingSaleId`, in the open shift. */
async function post(quantity: number, fields: Partial<SaleFields> = {}): Promise<number> {
  const shiftId = (await findOpenShift(database))!.id!;
  return writeSale(draft([line(pot, quantity, { stock: 100 })], fields), shiftId, database);
}

const entriesOf = async (shiftId: number) =>
  (await database.financialTransactions.where('shiftId').equals(shiftId).toArray()).map(({ type, amount, description, referenceId, referenceType }) => ({
    type, amount, description, referenceId, referenceType,
  }));

/** What the sale's entries took, income less expenses. */
async function takenFor(saleId: number): Promise<number> {
  const entries: FinancialTransaction[] = (await database.financialTransactions.toArray()).filter(
    (entry) => entry.referenceType === 'SALE' && entry.referenceId === saleId,
  );
  return entries.reduce((sum, entry) => sum + (entry.type === 'DEPENSE' ? -entry.amount : entry.amount), 0);
}

describe('editing a sale after its shift was closed', () => {
  it('keeps the closed shift\'s 52 202 and books the 26 101 difference in the open shift', async () => {
    const first = await newShift();
    const saleId = await post(2);
    const closedEntries = await database.financialTransactions.where('shiftId').equals(first).toArray();
    await endShift();
    const second = await newShift();
    await post(3, { editingSaleId: saleId });

    expect(await database.financialTransactions.where('shiftId').equals(first).toArray()).toEqual(closedEntries);
    expect(await entriesOf(first)).toEqual([{ type: 'RECETTE', amount: 52_202, description: `Vente #${saleId}`, referenceId: saleId, referenceType: 'SALE' }]);
    expect(await entriesOf(second)).toEqual([
      { type: 'RECETTE', amount: 26_101, description: `Vente modifiée #${saleId} — complément`, referenceId: saleId, referenceType: 'SALE' },
    ]);
    // The sale, its invoice and the dashboard show it as it stands: one sale of 78 303.
    const sale = (await database.sales.get(saleId))!;
    expect(sale).toMatchObject({ totalAmount: 78_303, shiftId: second });
    expect((await loadInvoiceData(saleId, database))?.sale.totalAmount).toBe(78_303);
    expect(salesInSpan(await database.sales.toArray(), { start: new Date(0), end: new Date(8.64e15) }).amount).toBe(78_303);
  });

  it('finds every entry of the sale at the next edit, in the same shift or after it closed too', async () => {
    const first = await newShift();
    const saleId = await post(2);
    await endShift();
    const second = await newShift();
    await post(3, { editingSaleId: saleId });
    // Shrunk in the same open shift: its difference entry is replaced, the closed one stays.
    await post(1, { editingSaleId: saleId });
    expect(await entriesOf(second)).toEqual([
      { type: 'DEPENSE', amount: 26_101, description: `Vente modifiée #${saleId} — remboursement`, referenceId: saleId, referenceType: 'SALE' },
    ]);
    await endShift();
    const third = await newShift();
    await post(4, { editingSaleId: saleId });

    expect((await entriesOf(first)).map((entry) => entry.amount)).toEqual([52_202]);
    expect((await entriesOf(second)).map((entry) => [entry.type, entry.amount])).toEqual([['DEPENSE', 26_101]]);
    expect((await entriesOf(third)).map((entry) => [entry.type, entry.amount])).toEqual([['RECETTE', 78_303]]);
    expect(await takenFor(saleId)).toBe(104_404);
  });

  it.each<[string, Partial<SaleFields>, [string, number][]]>([
    ['to Mobile Money for the same total books nothing', { paymentMethod: 'MOBILE_MONEY', paymentRef: 'MP7' }, []],
    ['to credit gives back what the closed shift took', { isCredit: true }, [['DEPENSE', 52_202]]],
  ])('a change of payment after the close %s', async (_label, fields, booked) => {
    const first = await newShift();
    const clientId = await addClient(database);
    const saleId = await post(2);
    await endShift();
    const second = await newShift();
    await post(2, { ...fields, clientId: fields.isCredit ? clientId : undefined, editingSaleId: saleId });

    expect((await entriesOf(first)).map((entry) => entry.amount)).toEqual([52_202]);
    expect((await entriesOf(second)).map((entry) => [entry.type, entry.amount])).toEqual(booked);
    expect(await takenFor(saleId)).toBe(fields.isCredit ? 0 : 52_202);
  });

  it('finds the closed shift\'s entry again after an edit that changed nothing of the total', async () => {
    const first = await newShift();
    const saleId = await post(2);
    await endShift();
    const second = await newShift();
    await post(2, { paymentMethod: 'MOBILE_MONEY', paymentRef: 'MP7', editingSaleId: saleId });
    await post(3, { editingSaleId: saleId });
    expect((await entriesOf(first)).map((entry) => entry.amount)).toEqual([52_202]);
    expect((await entriesOf(second)).map((entry) => [entry.type, entry.amount])).toEqual([['RECETTE', 26_101]]);
  });

  it('books the whole sale again when credit turns to cash after the close', async () => {
    await newShift();
    const clientId = await addClient(database);
    const saleId = await post(2, { isCredit: true, clientId });
    await endShift();
    const second = await newShift();
    await post(2, { editingSaleId: saleId });
    expect(await entriesOf(second)).toEqual([
      { type: 'RECETTE', amount: 52_202, description: `Vente modifiée #${saleId}`, referenceId: saleId, referenceType: 'SALE' },
    ]);
    expect(await database.credits.count()).toBe(0);
  });

  it('replaces the entry as before while the sale\'s own shift is still open', async () => {
    const first = await newShift();
    const saleId = await post(2);
    await post(3, { editingSaleId: saleId });
    expect(await entriesOf(first)).toEqual([
      { type: 'RECETTE', amount: 78_303, description: `Vente modifiée #${saleId}`, referenceId: saleId, referenceType: 'SALE' },
    ]);
  });
});
