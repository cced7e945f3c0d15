import type { BackupTableName } from './format/constants';
import { isPlainRecord } from './values';

/** The fields that a restore turns back into dates, per table. */
export const BACKUP_DATE_FIELDS: Readonly<Record<BackupTableName, readonly string[]>> = {
  products: ['entryDate', 'lastUpdated'],
  stockMovements: ['date'],
  contacts: [],
  sales: ['date', 'paymentDate'],
  saleItems: [],
  credits: ['date', 'dueDate'],
  financialTransactions: ['date'],
  shifts: ['openDate', 'closeDate'],
  config: [],
  personnel: ['createdAt'],
  manualInventories: ['date', 'createdAt'],
};

/** The date fields of each element of a debt's `paymentHistory`. */
export const PAYMENT_DATE_FIELDS: readonly string[] = ['paymentDate', 'nextDueDate'];

// The forms a date text is read in: ISO 8601 as the backup writes it and as people and other
// programs shorten it (a space for the "T", no seconds, a comma for the point, an offset with or
// without its colon, the day alone), the year first with "/" (2024/05/31), and the day first as the
// screens write it (31/05/2024 14:05). A day alone is that day's UTC midnight, as a day picked in a
// date field is stored; a time without offset is local time, as the screens show it. Any other
// text («demain», «12», «vente 3», «2024-02-30») is no date.
const YEAR_FIRST =
  /^([+-]\d{6}|\d{4})([-/])(\d{1,2})\2(\d{1,2})(?:[T ](\d{1,2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)? ?(Z|[+-]\d{2}(?::?\d{2})?)?)?$/i;
const DAY_FIRST = /^(\d{1,2})([/.-])(\d{1,2})\2(\d{4})(?:,? +(\d{1,2})[:h](\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)?$/i;

interface DateParts {
  year: number;
  month: number;
  day: number;
  time?: { hours: number; minutes: number; seconds: number; ms: number };
  /** Minutes east of UTC; absent: local time. */
  offset?: number;
}

/** Days in the month (1 to 12) of the year: day 0 of the next month is its last. */
function daysIn(year: number, month: number): number {
  const last = new Date(0);
  last.setUTCFullYear(year, month, 0);
  return last.getUTCDate();
}

/** Minutes east of UTC of «Z», «+03», «+0300» or «+03:00». */
function offsetOf(zone: string): number {
  if (/^z$/i.test(zone)) return 0;
  const minutes = Number(zone.slice(1, 3)) * 60 + (zone.length > 3 ? Number(zone.slice(-2)) : 0);
  return zone[0] === '-' ? -minutes : minutes;
}

function partsOf(text: string): DateParts | undefined {
  const year = YEAR_FIRST.exec(text);
  const dayFirst = year ? null : DAY_FIRST.exec(text);
  if (!year && !dayFirst) return undefined;
  const [y, m, d, hh, mm, ss, fraction, zone] = year
    ? [year[1], year[3], year[4], year[5], year[6], year[7], year[8], year[9]]
    : [dayFirst![4], dayFirst![3], dayFirst![1], dayFirst![5], dayFirst![6], dayFirst![7], dayFirst![8], undefined];
  const parts: DateParts = { year: Number(y), month: Number(m), day: Number(d) };
  if (hh !== undefined) {
    const ms = fraction === undefined ? 0 : Number(fraction.slice(0, 3).padEnd(3, '0'));
    parts.time = { hours: Number(hh), minutes: Number(mm), seconds: ss === undefined ? 0 : Number(ss), ms };
  }
  if (zone !== undefined) parts.offset = offsetOf(zone);
  return parts;
}

function dateOf(parts: DateParts): Date | undefined {
  const { year, month, day, time, offset } = parts;
  if (month < 1 || month > 12 || day < 1 || day > daysIn(year, month)) return undefined;
  if (time && (time.hours > 23 || time.minutes > 59 || time.seconds > 59)) return undefined;
  if (offset !== undefined && Math.abs(offset) > 18 * 60) return undefined;
  const { hours = 0, minutes = 0, seconds = 0, ms = 0 } = time ?? {};
  const date = new Date(0);
  if (time && offset === undefined) {
    date.setFullYear(year, month - 1, day);
    date.setHours(hours, minutes, seconds, ms);
  } else {
    date.setUTCFullYear(year, month - 1, day);
    date.setUTCHours(hours, minutes - (offset ?? 0), seconds, ms);
  }
  return Number.isNaN(date.getTime()) ? undefined : date;
}

/**
 * A date for a text that reads as a date (the forms above) or a number of milliseconds since
 * 1970-01-01 00:00 UTC that is a valid date; any other value back unchanged.
 */
export function reviveDate(value: unknown): unknown {
  let date: Date | undefined;
  if (typeof value === 'number') date = new Date(value);
  else if (typeof value === 'string') {
    const parts = partsOf(value.trim());
    date = parts && dateOf(parts);
  }
  return date !== undefined && !Number.isNaN(date.getTime()) ? date : value;
}

function reviveFields(row: Record<string, unknown>, fields: readonly string[]): Record<string, unknown> {
  const copy = { ...row };
  for (const field of fields) if (field in copy) copy[field] = reviveDate(copy[field]);
  return copy;
}

function revivePayment(payment: unknown): unknown {
  if (!isPlainRecord(payment)) return payment;
  const copy = reviveFields(payment, PAYMENT_DATE_FIELDS);
  if ('reason' in copy && typeof copy.reason !== 'string') delete copy.reason;
  return copy;
}

/** The file's rows of a table with their date fields revived; rows that are not records pass as they are. */
export function reviveDates(table: BackupTableName, rows: readonly unknown[]): unknown[] {
  const fields = BACKUP_DATE_FIELDS[table];
  return rows.map((row) => {
    if (!isPlainRecord(row)) return row;
    const copy = reviveFields(row, fields);
    if (table === 'credits' && Array.isArray(copy.paymentHistory)) {
      copy.paymentHistory = copy.paymentHistory.map(revivePayment);
    }
    return copy;
  });
}
