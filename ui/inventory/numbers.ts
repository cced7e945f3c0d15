/** The number itself when it is a finite number, else 0 (a text, an absent value, NaN, ±∞). */
export function toFiniteNumber(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

/** What a number field's text stores: its number when finite, else 0 (an emptied field gives 0). */
export function fieldNumber(text: string): number {
  return text.trim() === '' ? 0 : toFiniteNumber(Number(text));
}
