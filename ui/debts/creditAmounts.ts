import { cleanAmount, type Credit } from '../store';

// The two rules every reader of debts shares: what is still owed, and what has been paid.
// Stored debts may come from older versions or a restore, so every field is read defensively.

type DebtAmounts = Pick<Credit, 'amount' | 'remainingAmount' | 'paymentHistory'>;

function presentNumber(value: unknown): value is number {
  return value !== undefined && value !== null;
}

/**
 * `remainingAmount` when present (0 included), else `amount` when present, else 0. A remainder
 * that older versions stored as a crumb of binary arithmetic (2.3e-13) reads as the 0 it is.
 */
export function creditRemaining(credit: DebtAmounts): number {
  if (presentNumber(credit.remainingAmount)) return cleanAmount(Number(credit.remainingAmount));
  if (presentNumber(credit.amount)) return cleanAmount(Number(credit.amount));
  return 0;
}

/** The sum of the amounts of the debt's payment lines; 0 without any. */
export function creditPaidTotal(credit: DebtAmounts): number {
  const history = credit.paymentHistory;
  if (!Array.isArray(history)) return 0;
  let paid = 0;
  for (const payment of history) paid += Number(payment?.amount ?? 0);
  return paid;
}
