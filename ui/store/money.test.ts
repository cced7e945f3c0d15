import { describe, expect, it } from 'vitest';
import { amountLeft, cleanAmount, coversAmount, exceedsAmount, isPositiveAmount, paymentPart, sameAmount } from './money';

// The crumb that paying 2503.2 on debts of 1201.2 and 1302 used to leave on the second.
const CRUMB = 1302 - (2503.2 - 1201.2);

describe('the money rule', () => {
  it('takes the crumbs of binary fractions for nothing, and a millionth of an Ariary is still nothing', () => {
    expect(CRUMB).toBeGreaterThan(0);
    expect(cleanAmount(CRUMB)).toBe(0);
    expect(cleanAmount(-CRUMB)).toBe(0);
    expect(cleanAmount(1e-6)).toBe(0);
    expect(cleanAmount(2e-6)).toBe(2e-6);
    expect(cleanAmount(1201.2)).toBe(1201.2);
    expect(isPositiveAmount(CRUMB)).toBe(false);
    expect(isPositiveAmount(0.01)).toBe(true);
    expect(sameAmount(2503.2 - 1201.2, 1302)).toBe(true);
    expect(sameAmount(1302.01, 1302)).toBe(false);
  });

  it.each([
    // available, owed, part, left of the debt
    [2503.2 - 1201.2, 1302, 1302, 0],
    [1302, 1302, 1302, 0],
    [5000, 1302, 1302, 0],
    [1000.5, 1302, 1000.5, 301.5],
    [0, 1302, 0, 1302],
  ])('a payment of %d on %d pays %d and leaves %d, exactly', (available, owed, part, left) => {
    expect(paymentPart(available, owed)).toBe(part);
    expect(amountLeft(owed, paymentPart(available, owed))).toBe(left);
  });

  it('compares a payment with what is owed within the tolerance only', () => {
    expect(coversAmount(1301.9999999999998, 1302)).toBe(true);
    expect(coversAmount(1301.99, 1302)).toBe(false);
    expect(exceedsAmount(2503.2000000000003, 2503.2)).toBe(false);
    expect(exceedsAmount(2503.21, 2503.2)).toBe(true);
  });
});
