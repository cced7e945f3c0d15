import { isMissing, isUnset } from '../store';

// A decimal number as a person writes it: digits with an optional point and exponent. Hex,
// binary and the words «Infinity» or «NaN» do not count.
const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i;

/**
 * The number of a restored value: 0 when unset, the value itself for a number, 1 for true, and
 * for a text the decimal number it reads as (white space at both ends ignored). Anything that
 * gives no finite number (an unreadable text, a list, a nested record, a number too large for
 * the file's reader) is 0, so no screen ever adds a text or a list into a total.
 */
export function numberOf(value: unknown): number {
  if (isUnset(value)) return 0;
  if (value === true) return 1;
  let number = Number.NaN;
  if (typeof value === 'number') number = value;
  else if (typeof value === 'string' && DECIMAL.test(value.trim())) number = Number(value.trim());
  return Number.isFinite(number) ? number : 0;
}

/**
 * An id or a reference to one as the restore stores it: a text that reads as a decimal number
 * becomes that number, as the store's own ids are; any other text stays a text. Ids and the
 * references to them go through this one rule, so that both come out numbers or both texts.
 */
export function keyOf(value: string): number | string {
  const trimmed = value.trim();
  if (!DECIMAL.test(trimmed)) return value;
  const number = Number(trimmed);
  return Number.isFinite(number) ? number : value;
}

/** The greater of 0 and the number of the value. */
export function clampedNumberOf(value: unknown): number {
  return Math.max(0, numberOf(value));
}

/**
 * The text of a restored value: a text as it is, a number or a boolean written out, and the
 * empty text for a missing value, a list or a nested record (whose text is no use to anyone,
 * and which may not even have one).
 */
export function textOf(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  return '';
}

/** A nested record as JSON gives one: an object that is not a list. */
export function isPlainRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export { isMissing, isUnset };
