import type { BackupTableName } from './constants';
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

// ISO 8601 as the backup writes it, or a day alone, or a day and time with or without offset;
// other date texts («demain», «31/05/2024») stay texts.
const ISO_DATE = /^[+-]?\d{4,6}-\d{2}-\d{2}(T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:\d{2})?)?$/;

/**
 * A date for a text in ISO 8601 or a number of milliseconds since 1970-01-01 00:00 UTC that
 * reads as a valid date; any other value back unchanged.
 */
export function reviveDate(value: unknown): unknown {
  let date: Date | undefined;
  if (typeof value === 'number') date = new Date(value);
  else if (typeof value === 'string' && ISO_DATE.test(value)) date = new Date(value);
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
