// A property over random fractional debts on a real store: sales on credit with VAT give debts of
// fractional amounts, settled in full with the amount the panel offers, at once or after random
// part payments, from the debts screen or from the banner. Every debt must then end exactly paid,
// with nothing left to alert about and no money counted twice.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation } from '../bridge/messages';
import { formatPlainNumber, isPositiveAmount, sameAmount, type Credit, type ShopDatabase } from '../store';
import { writeSale } from '../sales/posting';
import { addClient, addProduct, draft, line, openShift, salesDatabase, seededRandom } from '../sales/testShop';
import { creditPaidTotal, creditRemaining } from './creditAmounts';
import { EMPTY_DEBT_FORM, saveCredit } from './debtEntry';
import { buildDebtSummaries, contactNames } from './debtLists';
import { overdueDebtGroups } from './overdue';
import { settleDebts, settlementPlan, type SettlementPlace } from './settlement';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));

let database: ShopDatabase;
beforeEach(() => {
  database = salesDatabase();
});
afterEach(async () => {
  await database.delete();
});

/** A number with up to two decimals between `low` and `high`. */
const cents = (next: () => number, low: number, high: number) => Math.round((low + next() * (high - low)) * 100) / 100;

type Stored = Credit & { id: number };

/** The debts a panel would be opened with now, from the debts screen or from the contact's banner. */
async function panelDebts(contactId: number, place: SettlementPlace): Promise<{ name: string; credits: Stored[] }> {
  const names = contactNames(await database.contacts.toArray());
  const now = new Date();
  if (place === 'credits-screen') {
    const ledger = ((await database.credits.orderBy('date').reverse().toArray()) as Stored[]).filter((debt) => debt.contactId === contactId);
    const [summary] = buildDebtSummaries(ledger, names, now);
    return { name: summary.name, credits: summary.items };
  }
  const group = overdueDebtGroups((await database.credits.toArray()) as Stored[], names, now).find((g) => g.contactId === contactId);
  return { name: group!.contactName, credits: group!.credits };
}

it.each([1, 2, 3])('settles random fractional debts to the last Ariary (seed %i)', async (seed) => {
  const next = seededRandom(seed);
  const shiftId = await openShift(database);
  for (let round = 0; round < 20; round += 1) {
    const name = `Client ${seed}-${round}`;
    const clientId = await addClient(database, name);
    let owed = 0;
    for (let count = 1 + Math.floor(next() * 6); count > 0; count -= 1) {
      const product = await addProduct(database, { sellPrice: cents(next, 1, 20000), buyPrice: 1, currentStock: 10 });
      const quantity = 1 + Math.floor(next() * 3);
      const vatRate = cents(next, 0, 25);
      // Due long ago, so that the banner shows them too.
      const fields = { clientId, isCredit: true, settlementDate: '2020-01-01', vatRate };
      await writeSale(draft([line(product, quantity)], fields), shiftId, database);
      owed += product.sellPrice * quantity * (1 + vatRate / 100);
    }
    const place: SettlementPlace = next() < 0.5 ? 'credits-screen' : 'overdue-alerts';
    const payments: string[] = [];
    // Random part payments first (none, one or two), then the amount the panel offers.
    const parts = Math.floor(next() * 3);
    for (let index = 0; index <= parts; index += 1) {
      const { name: contactName, credits } = await panelDebts(clientId, place);
      const total = settlementPlan(credits).total;
      const part = cents(next, 0.01, total - 0.01);
      const offered = index === parts || !(part > 0 && part < total);
      const amountText = offered ? formatPlainNumber(total) : String(part);
      payments.push(amountText);
      const request = { contactName, credits, amountText, nextDueDay: '', reason: '', withAccounting: true, place };
      expect(await settleDebts(request, database), `${name}: ${amountText} of ${total}`).toBe('settled');
      if (offered) break;
    }

    const debts = await database.credits.where('contactId').equals(clientId).toArray();
    const context = `${name}, ${place}, paid ${payments.join(' + ')} on ${debts.map((debt) => debt.originalAmount).join(' + ')}`;
    for (const debt of debts) {
      expect([debt.status, debt.remainingAmount, debt.amount], context).toEqual(['PAID', 0, 0]);
    }
    const remaining = debts.reduce((sum, debt) => sum + creditRemaining(debt), 0);
    expect((await database.contacts.get(clientId))?.balance, context).toBe(remaining);

    const names = contactNames(await database.contacts.toArray());
    const all = (await database.credits.toArray()) as Stored[];
    expect(overdueDebtGroups(all, names, new Date()).some((group) => group.contactId === clientId), context).toBe(false);
    const [summary] = buildDebtSummaries(all.filter((debt) => debt.contactId === clientId), names, new Date());
    expect(isPositiveAmount(summary.totalRemaining), context).toBe(false);

    // Each payment is one entry of its own amount; the lines on the debts add up to what the sales owed.
    const entries = (await database.financialTransactions.toArray()).filter((entry) => entry.description === `Règlement dette — ${name}`);
    expect(entries.map((entry) => entry.amount), context).toEqual(payments.map(Number));
    const paid = debts.reduce((sum, debt) => sum + creditPaidTotal(debt), 0);
    expect(sameAmount(paid, owed) && sameAmount(paid, entries.reduce((sum, entry) => sum + entry.amount, 0)), context).toBe(true);
  }
  // Sales on credit write no journal entry of their own.
  expect((await database.financialTransactions.toArray()).filter((entry) => entry.referenceType === 'SALE')).toEqual([]);
});

describe('a debt that owes nothing', () => {
  /** A hand debt of 0.51 and a sale on credit of total 0 for the same client, as the user enters them. */
  async function clientWithDebtAndSaleOfNothing() {
    vi.mocked(askConfirmation).mockResolvedValue(true);
    const shiftId = await openShift(database);
    const clientId = await addClient(database, 'Rasoa');
    const form = { ...EMPTY_DEBT_FORM, contactId: String(clientId), amount: '0.51', comment: 'Reste' };
    expect(await saveCredit(form, null, database)).toBe('saved');
    const gift = await addProduct(database, { name: 'Échantillon', sellPrice: 0, buyPrice: 0, currentStock: 5 });
    await writeSale(draft([line(gift, 1)], { clientId, isCredit: true }), shiftId, database);
    return clientId;
  }

  async function settleInFull(clientId: number) {
    const { name, credits } = await panelDebts(clientId, 'credits-screen');
    const amountText = formatPlainNumber(settlementPlan(credits).total);
    expect(amountText).toBe('0.51');
    const request = { contactName: name, credits, amountText, nextDueDay: '', reason: '', withAccounting: true, place: 'credits-screen' as const };
    expect(await settleDebts(request, database)).toBe('settled');
  }

  it('is not made by a sale on credit of total 0', async () => {
    const clientId = await clientWithDebtAndSaleOfNothing();
    expect((await database.credits.toArray()).map((debt) => debt.amount)).toEqual([0.51]);
    expect((await database.contacts.get(clientId))?.balance).toBe(0.51);
    await settleInFull(clientId);
    expect((await database.credits.toArray()).map((debt) => debt.status)).toEqual(['PAID']);
    expect((await database.contacts.get(clientId))?.balance).toBe(0);
  });

  it('is paid by a full settlement even where the payment ran out before it', async () => {
    const clientId = await clientWithDebtAndSaleOfNothing();
    // As an older version stored the sale's debt: pending, of 0, newer than the hand debt.
    await database.credits.add({
      contactId: clientId, type: 'CREDIT_CLIENT', amount: 0, originalAmount: 0, date: new Date(Date.now() + 1000), status: 'PENDING', description: 'Vente à dette #1',
    });
    await settleInFull(clientId);
    const debts = await database.credits.toArray();
    expect(debts.map((debt) => [debt.status, debt.amount, debt.paymentHistory?.map((payment) => payment.amount)])).toEqual([
      ['PAID', 0, [0.51]],
      ['PAID', 0, [0]],
    ]);
    expect((await database.contacts.get(clientId))?.balance).toBe(0);
    expect((await database.financialTransactions.toArray()).map((entry) => entry.amount)).toEqual([0.51]);
  });
});
