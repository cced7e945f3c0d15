import { describe, expect, it } from 'vitest';
import { creditPaidTotal, creditRemaining } from './creditAmounts';

const DAY = new Date(Date.UTC(2026, 0, 5));

describe('creditRemaining', () => {
  it.each([
    ['the remainder when present', { amount: 500, remainingAmount: 200 }, 200],
    ['a remainder of 0, which is not missing', { amount: 500, remainingAmount: 0 }, 0],
    ['the amount without a remainder', { amount: 500 }, 500],
    ['the amount when the remainder is null', { amount: 500, remainingAmount: null }, 500],
    ['0 without either', {}, 0],
    ['0 for a crumb of binary arithmetic left by an older version', { amount: 2.2737367544323206e-13, remainingAmount: 2.2737367544323206e-13 }, 0],
  ])('gives %s', (_case, credit, expected) => {
    expect(creditRemaining(credit as never)).toBe(expected);
  });
});

describe('creditPaidTotal', () => {
  it.each([
    ['no history', {}, 0],
    ['an empty history', { paymentHistory: [] }, 0],
    ['the sum of the lines', { paymentHistory: [{ amount: 2000, paymentDate: DAY }, { amount: 500.5, paymentDate: DAY }] }, 2500.5],
  ])('gives %s', (_case, credit, expected) => {
    expect(creditPaidTotal(credit as never)).toBe(expected);
  });
});
