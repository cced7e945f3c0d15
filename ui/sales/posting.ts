// Writing a sale: one read-write transaction over the seven tables it writes, so that a sale is
// stored whole (its lines, stock decrements and movements, its income entry or its debt) or not at
// all. An edited sale is first undone (its lines back to stock, its entry, balance change and
// debt) and then posted again under the same number; only what a closed shift booked for it stays,
// and the open shift books the difference.
import { adjustContactBalance, storedBalance } from '../contacts/balance';
import { creditPaidTotal, creditRemaining } from '../debts/creditAmounts';
import { applySaleStockLines, type SaleStockLine } from '../products/stockMovements';
import {
  amountLeft,
  cleanAmount,
  CreditType,
  db,
  exceedsAmount,
  formatAriary,
  isoDateText,
  isPositiveAmount,
  isZeroAmount,
  markOwnWords,
  SALE_INCOME_CATEGORY,
  SALE_REFERENCE_TYPE,
  ShiftStatus,
  TransactionType,
  writeTransaction,
  type Credit,
  type CreditPayment,
  type FinancialTransaction,
  type Sale,
  type ShopDatabase,
  type TableName,
} from '../store';
import { cartTotals, stockRefusal } from './cart';
import { SALE_FIELDS, saleRecord, settlementDay, walkInClient, type SaleDraft } from './saleDraft';

/**
 * The tables that posting a sale, or posting an edited sale again, writes, and `shifts`, which an
 * edit only reads (whether the shift of an earlier entry of the sale is closed).
 */
export const SALE_TABLES: readonly TableName[] = [
  'sales',
  'saleItems',
  'products',
  'stockMovements',
  'financialTransactions',
  'contacts',
  'credits',
  'shifts',
];

/**
 * A posting refused for a reason the user must read (the generic failure message would not tell
 * what to change). Thrown inside the transaction, so nothing of the posting stays.
 */
export class SaleRefusal extends Error {
  override name = 'SaleRefusal';

  constructor(message: string) {
    super(message);
    markOwnWords(this);
  }
}

export const SALE_NOT_FOUND = 'Vente introuvable pour modification.';
export const CLIENT_GONE =
  "Le client de cette vente à crédit n'existe plus. Choisissez un client de la liste ou saisissez un client de passage.";

/** The refusal to edit a partly settled sale on credit whose client was deleted since. */
export function clientOfSaleGone(paid: number): string {
  return `Le client de cette vente n'existe plus : les ${formatAriary(paid)} déjà réglés sur sa dette ne peuvent passer à un autre client. Cette vente ne peut pas être modifiée.`;
}

export function paidDebtKeepsClient(paid: number): string {
  return `Modification refusée : ${formatAriary(paid)} ont déjà été réglés sur la dette de cette vente. Elle doit rester une vente à crédit au même client.`;
}

export function totalBelowPaid(total: number, paid: number): string {
  return `Modification refusée : le nouveau total (${formatAriary(total)}) est inférieur aux ${formatAriary(paid)} déjà réglés sur la dette de cette vente.`;
}

export function saleComment(saleId: number, edited: boolean): string {
  return edited ? `Vente modifiée #${saleId}` : `Vente #${saleId}`;
}

/**
 * The entry an edit books in the open shift when a closed shift already holds what the sale took
 * before: the money that comes in when the sale grew, or that goes back when it shrank.
 */
export function saleDifferenceComment(saleId: number, grew: boolean): string {
  return `${saleComment(saleId, true)} — ${grew ? 'complément' : 'remboursement'}`;
}

export function saleDebtDescription(saleId: number): string {
  return `Vente à dette #${saleId}`;
}

/** Whether a debt's description names this sale: "Vente à dette #1" and not "#10" or "#12". */
export function isDebtOfSale(description: unknown, saleId: number): boolean {
  if (typeof description !== 'string') return false;
  const mark = saleDebtDescription(saleId);
  for (let at = description.indexOf(mark); at !== -1; at = description.indexOf(mark, at + 1)) {
    if (!/\d/.test(description.charAt(at + mark.length))) return true;
  }
  return false;
}

/** What the reversed debt of an edited sale had received, to be carried by its new debt. */
export interface CarriedPayments {
  /** What the sale's entries in closed shifts took for it (income less expenses), which stay booked. */
  takenInClosedShifts?: number;
  /** The client of the reversed debt. */
  clientId?: number;
  /** Whether that client is still in the contacts. */
  clientExists?: boolean;
  /** Whether a debt of the sale was found (and reversed). */
  debtFound?: boolean;
  /** The due date the reversed debt had last been given (a part payment may have moved it). */
  dueDate?: Date;
  /** The sum of its payment lines. */
  paid: number;
  paymentHistory: CreditPayment[];
}

const NOTHING_CARRIED: CarriedPayments = { paid: 0, paymentHistory: [] };

/** The debts of a stored sale on credit: those of its client whose description names the sale. */
export async function debtsOfSale(database: ShopDatabase, sale: Sale & { id: number }): Promise<Credit[]> {
  const clientId = sale.customerId;
  if (!sale.isCredit || typeof clientId !== 'number') return [];
  return (await database.credits.where('contactId').equals(clientId).toArray()).filter((debt) => isDebtOfSale(debt.description, sale.id));
}

/**
 * Why a stored sale cannot be edited, or nothing: a sale on credit whose client was deleted after
 * part of its debt was paid. Its payments can only follow it to the same client, whom the user
 * can no longer choose.
 */
export async function saleEditRefusal(database: ShopDatabase, sale: Sale & { id: number }): Promise<string | undefined> {
  if (!sale.isCredit || typeof sale.customerId !== 'number') return undefined;
  if (await database.contacts.get(sale.customerId)) return undefined;
  let paid = 0;
  for (const debt of await debtsOfSale(database, sale)) paid += creditPaidTotal(debt);
  return isPositiveAmount(paid) ? clientOfSaleGone(paid) : undefined;
}

const figure = (value: unknown): number => (typeof value === 'number' && !Number.isNaN(value) ? value : 0);

/** What a stored sale takes in cash or Mobile Money: its total when paid at once, nothing on credit. */
function takenBySale(sale: Sale): number {
  return sale.isCredit ? 0 : figure(sale.totalAmount);
}

/** An entry's amount with the direction of its type: what it brought into the drawer. */
function signedEntryAmount(entry: Pick<FinancialTransaction, 'type' | 'amount'>): number {
  const amount = figure(entry.amount);
  return entry.type === TransactionType.EXPENSE ? -amount : amount;
}

const isEntryOf = (sale: Sale & { id: number }) => (entry: FinancialTransaction) =>
  entry.referenceType === SALE_REFERENCE_TYPE && entry.referenceId === sale.id;

/**
 * Takes the stored sale's journal entries out of the books, but those of closed shifts: a shift's
 * entries are counted with its drawer and never change once it is closed. Answers what the kept
 * entries took for the sale (income less expenses).
 *
 * Every posting leaves the sale's entries adding up to what it takes and writes its own entry in
 * the shift that the sale then records. Only that shift can still be open, and what the closed
 * ones hold is what the sale takes less what it holds, so the journal is read over that shift
 * alone, never whole (seconds at a few years). A sale paid at once of which that shift holds no
 * entry is looked for in the whole journal: a restored file may have tied its entry to another
 * shift, and an edit after the close that changed nothing of its total booked none.
 */
async function reverseSaleEntries(database: ShopDatabase, sale: Sale & { id: number }): Promise<number> {
  const takes = takenBySale(sale);
  const shift = typeof sale.shiftId === 'number' ? await database.shifts.get(sale.shiftId) : undefined;
  if (shift?.status === ShiftStatus.CLOSED) return takes;
  let entries =
    typeof sale.shiftId === 'number' ? await database.financialTransactions.where('shiftId').equals(sale.shiftId).filter(isEntryOf(sale)).toArray() : [];
  let kept = 0;
  if (entries.length === 0 && !isZeroAmount(takes)) {
    const found = await database.financialTransactions.filter(isEntryOf(sale)).toArray();
    const shiftIds = [...new Set(found.map((entry) => entry.shiftId))];
    const shifts = await database.shifts.bulkGet(shiftIds);
    const closed = new Set(shiftIds.filter((_, index) => shifts[index]?.status === ShiftStatus.CLOSED));
    entries = found.filter((entry) => !closed.has(entry.shiftId));
    for (const entry of found) if (closed.has(entry.shiftId)) kept += signedEntryAmount(entry);
  } else {
    let removed = 0;
    for (const entry of entries) removed += signedEntryAmount(entry);
    kept = takes - removed;
  }
  if (entries.length > 0) await database.financialTransactions.bulkDelete(entries.map((entry) => entry.id as number));
  return cleanAmount(kept);
}

/**
 * Undoes what the stored sale's last posting wrote besides its lines: its journal entries (but
 * those of closed shifts, whose total it answers), and for a sale on credit the balance change
 * and the debt. Runs inside the posting's transaction.
 *
 * The balance falls by what remains on the sale's debt, not by the sale's whole total: what the
 * client already paid was taken off the balance by the settlements, and the new debt carries
 * those payments (returned here). Only when no debt of the sale is found (moved to another
 * contact or deleted by hand) does the balance fall by the old total, never below 0.
 */
export async function reverseSaleEffects(
  sale: Sale & { id: number },
  database: ShopDatabase = db,
): Promise<CarriedPayments> {
  const takenInClosedShifts = await reverseSaleEntries(database, sale);

  const clientId = sale.customerId;
  if (!sale.isCredit || typeof clientId !== 'number') return { ...NOTHING_CARRIED, takenInClosedShifts };

  const debts = await debtsOfSale(database, sale);
  const client = await database.contacts.get(clientId);
  // A sale on credit of total 0 made no debt and moved no balance: nothing to take back.
  if (client && (debts.length > 0 || !isZeroAmount(figure(sale.totalAmount)))) {
    let remaining = 0;
    for (const debt of debts) remaining += creditRemaining(debt);
    const balance =
      debts.length > 0
        ? amountLeft(storedBalance(client.balance), remaining)
        : Math.max(0, amountLeft(storedBalance(client.balance), figure(sale.totalAmount)));
    await database.contacts.put({ ...client, balance });
  }
  if (debts.length > 0) await database.credits.bulkDelete(debts.map((debt) => debt.id as number));

  let paid = 0;
  const paymentHistory: CreditPayment[] = [];
  for (const debt of debts) {
    paid += creditPaidTotal(debt);
    if (Array.isArray(debt.paymentHistory)) paymentHistory.push(...debt.paymentHistory);
  }
  const dueDate = debts.find((debt) => debt.dueDate instanceof Date)?.dueDate;
  return { clientId, clientExists: client !== undefined, debtFound: debts.length > 0, dueDate, paid, paymentHistory, takenInClosedShifts };
}

/** Payments already made can only follow the sale to a debt of the same client that covers them. */
function checkCarriedPayments(carried: CarriedPayments, draft: SaleDraft, clientId: number | undefined, total: number) {
  if (!isPositiveAmount(carried.paid)) return;
  // The user cannot choose a client who is no longer in the list: asking for "the same client"
  // would leave no way out.
  if (!carried.clientExists) throw new SaleRefusal(clientOfSaleGone(carried.paid));
  if (!draft.isCredit || clientId !== carried.clientId) throw new SaleRefusal(paidDebtKeepsClient(carried.paid));
  if (exceedsAmount(carried.paid, total)) throw new SaleRefusal(totalBelowPaid(total, carried.paid));
}

/**
 * The due date of an edited sale's new debt. Left as the sale had it, the settlement day gives way
 * to the due date last agreed on the debt it replaces (a part payment may have moved it a month
 * ahead; going back to the sale's first day would make the banner return). A settlement day the
 * user changed in the edit is the new agreement.
 */
function editedDueDate(draft: SaleDraft, stored: Sale, carried: CarriedPayments, clientId: number): Date | undefined {
  const unchanged = draft.settlementDate === isoDateText(stored.paymentDate);
  if (unchanged && carried.debtFound && carried.clientId === clientId) return carried.dueDate;
  return settlementDay(draft);
}

/** The edited sale's stored lines given back to stock, in the order they were written; answers their ids. */
async function returnStoredLines(database: ShopDatabase, saleId: number, now: Date): Promise<number[]> {
  const items = await database.saleItems.where('saleId').equals(saleId).toArray();
  await applySaleStockLines(
    database,
    items.map((item): SaleStockLine => ({
      productId: item.productId,
      type: 'ADJUST',
      quantity: figure(item.quantity),
      cost: (product) => item.costAtSale || product.buyPrice || 0,
      comment: `Modification vente #${saleId} — retour ancienne ligne`,
    })),
    now,
    stockRefusal,
  );
  return items.map((item) => item.id as number);
}

/** The edited sale's record: every field of a sale set again, those now absent removed. */
function editedSale(stored: Sale & { id: number }, next: Sale): Sale {
  const record: Record<string, unknown> = { ...stored };
  for (const field of SALE_FIELDS) {
    const value = next[field];
    if (value === undefined) delete record[field];
    else record[field] = value;
  }
  return record as unknown as Sale;
}

/** The debt of a sale on credit; with payments carried over from its previous posting, their history and what is left. */
function saleDebt(saleId: number, clientId: number, total: number, now: Date, dueDate: Date | undefined, carried: CarriedPayments): Credit {
  const debt: Credit = {
    contactId: clientId,
    type: CreditType.CUSTOMER_CREDIT,
    amount: total,
    originalAmount: total,
    date: now,
    status: 'PENDING',
    description: saleDebtDescription(saleId),
  };
  if (dueDate) debt.dueDate = dueDate;
  if (carried.paymentHistory.length > 0 || isPositiveAmount(carried.paid)) {
    const remainder = amountLeft(total, carried.paid);
    const owes = isPositiveAmount(remainder);
    debt.amount = owes ? remainder : 0;
    debt.remainingAmount = debt.amount;
    debt.paymentHistory = carried.paymentHistory;
    debt.status = !owes ? 'PAID' : isPositiveAmount(carried.paid) ? 'PARTIAL' : 'PENDING';
  }
  return debt;
}

/**
 * The journal entry of a posting, without its date and shift, or nothing. A new sale, or an
 * edited one of which no closed shift holds what it took, books its whole total when it is paid
 * at once (a sale on credit books nothing), as it always has. When entries of closed shifts hold
 * what the sale took, they stay, and the open shift books only the difference from what it takes
 * now (its total, or nothing on credit): an income when the sale grew, an expense when it shrank,
 * nothing when it takes what they took. Either way the sale's entries add up to what it takes.
 */
export function saleEntry(
  saleId: number,
  edited: boolean,
  total: number,
  paidAtOnce: boolean,
  takenInClosedShifts: number | undefined,
): Omit<FinancialTransaction, 'date' | 'shiftId'> | undefined {
  const reference = { category: SALE_INCOME_CATEGORY, referenceId: saleId, referenceType: SALE_REFERENCE_TYPE } as const;
  if (takenInClosedShifts === undefined || isZeroAmount(takenInClosedShifts)) {
    if (!paidAtOnce) return undefined;
    return { ...reference, type: TransactionType.INCOME, amount: total, description: saleComment(saleId, edited) };
  }
  const difference = amountLeft(paidAtOnce ? total : 0, takenInClosedShifts);
  if (difference === 0) return undefined;
  const grew = difference > 0;
  return {
    ...reference,
    type: grew ? TransactionType.INCOME : TransactionType.EXPENSE,
    amount: Math.abs(difference),
    description: saleDifferenceComment(saleId, grew),
  };
}

/**
 * Posts the draft in one transaction and returns the sale number. Any failure (a line's stock
 * too low, the edited sale gone, a refusal, a failed write) rolls everything back, the walk-in
 * client included, and reaches the caller.
 */
export function writeSale(draft: SaleDraft, shiftId: number, database: ShopDatabase = db): Promise<number> {
  const { total, profit } = cartTotals(draft.cart, draft.vatRate);
  const editingId = draft.editingSaleId;
  const edited = editingId !== undefined;
  return writeTransaction(
    SALE_TABLES,
    async () => {
      const now = new Date();
      let clientId = draft.clientId;
      if (draft.isCredit && clientId === undefined) {
        clientId = (await database.contacts.add(walkInClient(draft))) as number;
      }

      let saleId: number;
      let carried = NOTHING_CARRIED;
      let storedSale: (Sale & { id: number }) | undefined;
      if (edited) {
        const stored = await database.sales.get(editingId);
        if (!stored) throw new Error(SALE_NOT_FOUND);
        storedSale = stored as Sale & { id: number };
        const oldLineIds = await returnStoredLines(database, editingId, now);
        carried = await reverseSaleEffects(storedSale, database);
        checkCarriedPayments(carried, draft, clientId, total);
        await database.saleItems.bulkDelete(oldLineIds);
        const next = saleRecord(draft, { date: storedSale.date ?? now, customerId: clientId, total, profit, shiftId });
        await database.sales.put(editedSale(storedSale, next));
        saleId = editingId;
      } else {
        saleId = (await database.sales.add(
          saleRecord(draft, { date: now, customerId: clientId, total, profit, shiftId }),
        )) as number;
      }

      const comment = saleComment(saleId, edited);
      await database.saleItems.bulkAdd(
        draft.cart.map((line) => ({
          saleId,
          productId: line.productId,
          quantity: line.quantity,
          priceAtSale: line.price,
          costAtSale: line.cost,
          profitAtSale: (line.price - line.cost) * line.quantity,
        })),
      );
      await applySaleStockLines(
        database,
        draft.cart.map((line): SaleStockLine => ({
          productId: line.productId,
          type: 'OUT',
          quantity: line.quantity,
          cost: (product) => product.buyPrice,
          comment,
        })),
        now,
        stockRefusal,
      );

      const entry = saleEntry(saleId, edited, total, !draft.isCredit, carried.takenInClosedShifts);
      if (entry) await database.financialTransactions.add({ ...entry, date: now, shiftId });
      if (draft.isCredit) {
        // A sale on credit is never stored without its client.
        const client = clientId === undefined ? undefined : await database.contacts.get(clientId);
        if (!client || clientId === undefined) throw new SaleRefusal(CLIENT_GONE);
        const dueDate = storedSale ? editedDueDate(draft, storedSale, carried, clientId) : settlementDay(draft);
        const debt = saleDebt(saleId, clientId, total, now, dueDate, carried);
        await adjustContactBalance(database, clientId, amountLeft(total, carried.paid));
        // A sale of total 0 owes nothing: it makes no debt, unless payment lines must follow it.
        if (!isZeroAmount(total) || debt.paymentHistory) await database.credits.add(debt);
      }
      return saleId;
    },
    database,
  );
}
