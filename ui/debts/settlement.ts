import { showMessage } from '../bridge/messages';
import { findOpenShift } from '../cash/shifts';
import { adjustContactBalance } from '../contacts/balance';
import {
  amountLeft,
  coversAmount,
  CreditType,
  dateFromIsoDay,
  db,
  DEBT_SETTLEMENT_CATEGORY,
  exceedsAmount,
  formatPlainNumber,
  isPositiveAmount,
  paymentPart,
  TransactionType,
  writeTransaction,
  type Credit,
  type CreditPayment,
  type ShopDatabase,
} from '../store';
import { creditRemaining } from './creditAmounts';

/** Where a settlement was started; it chooses the refusal text of a wrong amount. */
export type SettlementPlace = 'credits-screen' | 'overdue-alerts';

export interface SettlementRequest {
  /** The contact's name as the panel shows it; it names the journal entry. */
  contactName: string;
  /**
   * The debts the panel was opened with, in the caller's order: a contact's debts newest first on
   * the debts screen, its overdue debts ("PARTIAL" then "PENDING", each by id) in the frame.
   */
  credits: readonly Credit[];
  /** The amount field's text; empty counts as 0. */
  amountText: string;
  /** Next due day «YYYY-MM-DD», or empty. */
  nextDueDay: string;
  /** Trimmed before it is stored; spaces only count as no reason. */
  reason: string;
  /** "Ajouter à la comptabilité": one journal entry in the open shift. */
  withAccounting: boolean;
  place: SettlementPlace;
}

export type SettlementOutcome = 'settled' | 'no-open-shift' | 'invalid-amount' | 'failed';

export const NO_OPEN_SHIFT_MESSAGE =
  'Aucune recette ouverte. Veuillez ouvrir une recette avant de régler avec impact comptable.';

/** The refusal of an amount that is 0 or less, or above what is owed. */
export function invalidAmountMessage(place: SettlementPlace, total: number): string {
  return place === 'credits-screen'
    ? 'Montant invalide.'
    : `Montant invalide. Saisissez un montant entre 1 et ${formatPlainNumber(total)} Ar.`;
}

/** What one settlement can reach: the debts of one type, oldest first, and what they owe. */
export interface SettlementPlan {
  /**
   * The type being settled: that of the oldest unpaid debt that still owes something (else of the
   * oldest unpaid debt); none when nothing is unpaid.
   */
  type: CreditType | undefined;
  /** The unpaid debts of that type, in the order the payment reaches them. */
  credits: Credit[];
  /** The sum of what they owe. */
  total: number;
  /** What the unpaid debts of the other type owe: the part of the contact's total this payment leaves. */
  otherTotal: number;
}

function dateTime(value: unknown): number {
  const time = value instanceof Date ? value.getTime() : typeof value === 'string' || typeof value === 'number' ? new Date(value).getTime() : NaN;
  // A debt without a readable date cannot be placed in time: it comes last.
  return Number.isNaN(time) ? Infinity : time;
}

/**
 * The debts a payment reaches, worked out from the panel's list so that the panel shows exactly
 * what the settlement will do. Unpaid debts are taken oldest first, equal dates in the caller's
 * order. Money flows one way per payment: a contact who both owes the shop and is owed by it has
 * its two kinds of debt settled separately, starting with the kind of its oldest unpaid debt, so
 * a payment to a supplier is never booked as income (nor the reverse).
 */
export function settlementPlan(credits: readonly Credit[]): SettlementPlan {
  const unpaid = credits
    .map((credit, index) => ({ credit, index, time: dateTime(credit.date) }))
    .filter(({ credit }) => credit.status !== 'PAID')
    .sort((a, b) => a.time - b.time || a.index - b.index)
    .map(({ credit }) => credit);
  // An older debt that owes nothing (a sale on credit of total 0, a restored file) must not choose
  // the type: the payment would then reach nothing and every amount would be refused.
  const type = (unpaid.find((credit) => isPositiveAmount(creditRemaining(credit))) ?? unpaid[0])?.type;
  const reached = unpaid.filter((credit) => credit.type === type);
  let total = 0;
  let otherTotal = 0;
  for (const credit of unpaid) {
    if (credit.type === type) total += creditRemaining(credit);
    else otherTotal += creditRemaining(credit);
  }
  return { type, credits: reached, total, otherTotal };
}

/** The amount field read as a decimal number; an empty text is 0, an unreadable one not a number. */
export function settlementAmount(amountText: string): number {
  return amountText.trim() === '' ? 0 : Number(amountText);
}

function nextDueDateOf(day: string): Date | undefined {
  if (day === '') return undefined;
  const date = dateFromIsoDay(day);
  return Number.isNaN(date.getTime()) ? undefined : date;
}

type WriteResult = { refusedTotal: number } | null;

/**
 * Records one payment between the shop and a contact and spreads it over the contact's debts,
 * oldest first: each debt reached gets a payment line, a new remainder and status, the contact's
 * balance moves by each part, and with accounting on one journal entry records the whole payment
 * in the open shift. Everything is written in one transaction or not at all.
 *
 * The panel's list may be old by the time the user confirms (another panel, a banner, a sale may
 * have settled or edited the same debts), so every debt is read again inside the transaction:
 * one paid meanwhile is skipped, the payment line is added to the history as stored now, and the
 * amount is checked against what is owed now. Two panels opened on the same debts therefore can
 * never apply one payment twice, and neither loses the other's lines.
 */
export async function settleDebts(request: SettlementRequest, database: ShopDatabase = db): Promise<SettlementOutcome> {
  try {
    const shift = await findOpenShift(database);
    if (request.withAccounting && !shift) {
      showMessage(NO_OPEN_SHIFT_MESSAGE);
      return 'no-open-shift';
    }
    const amount = settlementAmount(request.amountText);
    const reason = request.reason.trim();
    const nextDueDate = nextDueDateOf(request.nextDueDay);
    const plan = settlementPlan(request.credits);
    // The contact each debt belonged to when the panel read it: a debt moved to another contact
    // since is no longer this contact's to settle.
    const contactOf = new Map<number, number>();
    for (const credit of request.credits) if (typeof credit.id === 'number') contactOf.set(credit.id, credit.contactId);
    const ids = [...new Set(plan.credits.map((credit) => credit.id).filter((id): id is number => typeof id === 'number'))];
    const groupIds = [...contactOf.keys()];

    const result = await writeTransaction<WriteResult>(
      ['credits', 'contacts', 'financialTransactions', 'shifts'],
      async () => {
        const stored = await database.credits.bulkGet(ids);
        const reachable = stored.filter(
          (credit): credit is Credit & { id: number } =>
            credit !== undefined &&
            credit.status !== 'PAID' &&
            credit.type === plan.type &&
            credit.contactId === contactOf.get(credit.id as number),
        );
        let owedNow = 0;
        for (const credit of reachable) owedNow += creditRemaining(credit);
        if (!isPositiveAmount(amount) || exceedsAmount(amount, owedNow)) return { refusedTotal: owedNow };

        const now = new Date();
        const withLine = (credit: Credit, part: number): CreditPayment[] => {
          const line: CreditPayment = { amount: part, paymentDate: now };
          if (nextDueDate) line.nextDueDate = nextDueDate;
          if (reason !== '') line.reason = reason;
          return [...(Array.isArray(credit.paymentHistory) ? credit.paymentHistory : []), line];
        };
        const reached = new Set<number>();
        let left = amount;
        for (const credit of reachable) {
          if (!isPositiveAmount(left)) break;
          const owed = creditRemaining(credit);
          // An amount that covers the debt but for a crumb pays it exactly; what is left goes on.
          const part = paymentPart(left, owed);
          left = amountLeft(left, part);
          const remainder = amountLeft(owed, part);
          const paymentHistory = withLine(credit, part);
          const settled: Credit =
            !isPositiveAmount(remainder)
              ? { ...credit, status: 'PAID', remainingAmount: 0, amount: 0, paymentHistory }
              : { ...credit, status: 'PARTIAL', remainingAmount: remainder, amount: remainder, paymentHistory };
          if (isPositiveAmount(remainder) && nextDueDate) settled.dueDate = nextDueDate;
          await database.credits.put(settled);
          await adjustContactBalance(database, credit.contactId, credit.type === CreditType.CUSTOMER_CREDIT ? -part : part);
          reached.add(credit.id);
        }

        // A full settlement is told as settling every debt of the group: one that owes nothing
        // (a sale on credit of total 0, a restored file) but lay past the point where the
        // payment ran out would stay "En attente" with nothing left to pay it. It is paid too,
        // with a line of 0.
        if (coversAmount(amount, owedNow)) {
          for (const credit of await database.credits.bulkGet(groupIds)) {
            if (!credit || typeof credit.id !== 'number' || reached.has(credit.id)) continue;
            if (credit.status === 'PAID' || credit.contactId !== contactOf.get(credit.id)) continue;
            if (isPositiveAmount(creditRemaining(credit))) continue;
            await database.credits.put({ ...credit, status: 'PAID', remainingAmount: 0, amount: 0, paymentHistory: withLine(credit, 0) });
          }
        }

        if (request.withAccounting && shift) {
          await database.financialTransactions.add({
            date: now,
            type: plan.type === CreditType.CUSTOMER_CREDIT ? TransactionType.INCOME : TransactionType.EXPENSE,
            amount,
            category: DEBT_SETTLEMENT_CATEGORY,
            description: `Règlement dette — ${request.contactName}${reason !== '' ? ` — Motif : ${reason}` : ''}`,
            shiftId: shift.id ?? 0,
          });
        }
        return null;
      },
      database,
    );
    if (result) {
      showMessage(invalidAmountMessage(request.place, result.refusedTotal));
      return 'invalid-amount';
    }
    return 'settled';
  } catch (error) {
    console.error('Failed to settle debts:', error);
    showMessage("Le règlement n'a pas pu être enregistré. Veuillez réessayer.");
    return 'failed';
  }
}
