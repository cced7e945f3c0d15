import { isUnset } from './values';

const pad = (value: number, width = 2): string => String(value).padStart(width, '0');

/**
 * Plain number text for messages, comments, search texts and documents: a point before the
 * decimals, no grouping, never an exponent, the shortest digits that read back as the same value
 * (1200 → «1200», 12.5 → «12.5», 1e-7 → «0.0000001», 1e21 → «1000000000000000000000»).
 * Negative zero is written «0»; not-a-number and the infinities are written «NaN», «Infinity» and
 * «-Infinity».
 */
export function formatPlainNumber(n: number): string {
  const text = String(n);
  const exponential = /^(-?)(\d)(?:\.(\d+))?e([+-]\d+)$/.exec(text);
  if (!exponential) return text;
  // The shortest digits are those of the exponent form; only the point moves.
  const [, sign, first, rest = '', exponent] = exponential;
  const digits = first + rest;
  const point = Number(exponent) + 1;
  if (point <= 0) return `${sign}0.${'0'.repeat(-point)}${digits}`;
  if (point >= digits.length) return `${sign}${digits}${'0'.repeat(point - digits.length)}`;
  return `${sign}${digits.slice(0, point)}.${digits.slice(point)}`;
}

/**
 * Amount of Ariary: a value that is not a finite number counts as 0 (a text of digits too); the
 * nearest whole number, halves toward positive infinity; "." between groups of three; " Ar".
 * Whole numbers are written exactly at any magnitude.
 */
export function formatAriary(value: unknown): string {
  const amount = typeof value === 'number' && Number.isFinite(value) ? value : 0;
  const whole = Math.round(amount);
  const digits = BigInt(Math.abs(whole)).toString();
  const grouped = digits.replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  return `${whole < 0 ? '-' : ''}${grouped} Ar`;
}

/**
 * A date of a value: dates as they are, texts read as the backup writes them (a day alone is UTC
 * midnight, a day and time without offset local time), numbers as epoch milliseconds. Unset values
 * and anything else give nothing; an unreadable text gives an invalid date.
 */
function toDate(value: unknown): Date | undefined {
  if (isUnset(value)) return undefined;
  if (value instanceof Date) return value;
  if (typeof value === 'string' || typeof value === 'number') return new Date(value);
  return undefined;
}

function isValidDate(date: Date | undefined): date is Date {
  return date !== undefined && !Number.isNaN(date.getTime());
}

/** Day/month/year hours:minutes in local time, «31/12/2024 14:05»; "-" for an empty or invalid date. */
export function formatDateTime(value: unknown): string {
  const date = toDate(value);
  if (!isValidDate(date)) return '-';
  const day = `${pad(date.getDate())}/${pad(date.getMonth() + 1)}/${pad(date.getFullYear(), 4)}`;
  return `${day} ${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

/** "FAC-" and the sale id padded with zeros to six digits; a longer id is written whole. */
export function formatInvoiceNumber(saleId: number): string {
  return `FAC-${String(saleId).padStart(6, '0')}`;
}

/** The UTC calendar day as year-month-day, «2024-05-31»; the empty text for an empty or invalid date. */
export function isoDateText(value: unknown): string {
  const date = toDate(value);
  if (!isValidDate(date)) return '';
  return `${pad(date.getUTCFullYear(), 4)}-${pad(date.getUTCMonth() + 1)}-${pad(date.getUTCDate())}`;
}

/** `isoDateText` of now: the UTC day, so between 00:00 and 02:59 in Madagascar it is the day before. */
export function todayIsoDate(): string {
  return isoDateText(new Date());
}

/**
 * The UTC midnight of a picked day «YYYY-MM-DD», as a date field's day is stored. Anything that is
 * not such a day of the calendar (wrong shape, 2024-02-30) gives an invalid date.
 */
export function dateFromIsoDay(day: string): Date {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day);
  if (!match) return new Date(NaN);
  const [year, month, date] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const result = new Date(Date.UTC(year, month - 1, date));
  // Date.UTC maps 0–99 to 1900–1999; set the year again to keep four-digit years exact.
  result.setUTCFullYear(year);
  const sameDay =
    result.getUTCFullYear() === year && result.getUTCMonth() === month - 1 && result.getUTCDate() === date;
  return sameDay ? result : new Date(NaN);
}

export type SearchValue = string | number | null | undefined;

/**
 * A row's values as one search text: numbers plain, texts as they are, anything else empty,
 * joined by single spaces and lower-cased. Built once per record, it lets each keystroke test only
 * `includes` (see `searchPredicate`).
 */
export function searchText(values: readonly SearchValue[]): string {
  return values
    .map((value) => (typeof value === 'number' ? formatPlainNumber(value) : typeof value === 'string' ? value : ''))
    .join(' ')
    .toLowerCase();
}

/** The test of a search text against a query, as `matchesSearch` answers it. */
export function searchPredicate(query: string | null | undefined): (text: string) => boolean {
  const needle = (query ?? '').trim().toLowerCase();
  return needle === '' ? () => true : (text) => text.includes(needle);
}

/**
 * Whether a row matches a search box: the trimmed, lower-cased query is empty, or occurs in the
 * row's values written as text (numbers plain, absent values empty), joined by single spaces and
 * lower-cased. Accents are kept, so «creme» does not find «Crème».
 */
export function matchesSearch(query: string | null | undefined, values: readonly SearchValue[]): boolean {
  return searchPredicate(query)(searchText(values));
}

export type ClassNamePart = string | number | boolean | null | undefined | Readonly<Record<string, unknown>>;

/** Style class names: texts stay, a map contributes the names whose flag is set, empties drop. */
export function joinClassNames(...parts: ClassNamePart[]): string {
  const names: string[] = [];
  for (const part of parts) {
    if (typeof part === 'string') names.push(part);
    else if (part !== null && typeof part === 'object' && !Array.isArray(part)) {
      for (const [name, flag] of Object.entries(part)) if (flag) names.push(name);
    }
  }
  return names.filter((name) => name !== '').join(' ');
}
