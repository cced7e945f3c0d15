// The one rule for comparing amounts and storing what is left of them.
//
// VAT makes amounts fractional (1 001 Ar at 20 % is 1 201.2), and binary fractions do not
// subtract exactly: 2503.2 − 1201.2 is 1301.9999999999998, so paying 2503.2 on debts of 1201.2
// and 1302 would leave 2.3e-13 owed on the second, a debt that shows "0 Ar" yet is never paid.
// Amounts stay plain numbers, never rounded for display or in totals; only the tests "is
// anything owed?", "does this cover it?" and the remainders that get stored go through here.

/** Two amounts closer than a millionth of an Ariary are the same amount. */
export const MONEY_TOLERANCE = 1e-6;

/** Whether an amount is nothing at all, crumbs of binary arithmetic included. */
export function isZeroAmount(amount: number): boolean {
  return Math.abs(amount) <= MONEY_TOLERANCE;
}

/** The amount as it is stored: exactly 0 when it is nothing, else unchanged. */
export function cleanAmount(amount: number): number {
  return isZeroAmount(amount) ? 0 : amount;
}

/** Whether a remainder, a total due or a payment is worth something (more than nothing). */
export function isPositiveAmount(amount: number): boolean {
  return amount > MONEY_TOLERANCE;
}

/** Whether two amounts are the same amount. */
export function sameAmount(a: number, b: number): boolean {
  return Math.abs(a - b) <= MONEY_TOLERANCE;
}

/** Whether `amount` covers `owed`: it is at least `owed`, or short of it by nothing. */
export function coversAmount(amount: number, owed: number): boolean {
  return amount >= owed - MONEY_TOLERANCE;
}

/** Whether `amount` goes beyond `limit` by more than nothing. */
export function exceedsAmount(amount: number, limit: number): boolean {
  return amount > limit + MONEY_TOLERANCE;
}

/** What is left of `from` once `taken` is taken off, stored as exactly 0 when nothing is left. */
export function amountLeft(from: number, taken: number): number {
  return cleanAmount(from - taken);
}

/**
 * The part of an available amount that goes to a debt owing `owed`: all that is owed when the
 * amount covers it (so that the debt is paid exactly, not short by a crumb), else the amount.
 */
export function paymentPart(available: number, owed: number): number {
  return coversAmount(available, owed) ? owed : available;
}
