import { dateFromIsoDay, type IndexRange } from '../store';

// A picked day «YYYY-MM-DD» stands for 00:00 UTC of that day; the dashboard counts a record for
// the local calendar day that contains that instant (in Madagascar, the day itself), from its
// first to its last millisecond of local time.

/** From the first to the last millisecond of a span of local days, both included. */
export interface LocalSpan {
  start: Date;
  end: Date;
}

/** Every instant a date of the store can hold; bounds a read of a whole date index. */
export const ALL_DATES: IndexRange = { lower: new Date(-8.64e15), upper: new Date(8.64e15) };

function localTime(year: number, month: number, day: number, hours: number, minutes: number, seconds: number, ms: number): Date {
  const date = new Date(2000, 0, 1, hours, minutes, seconds, ms);
  // Set the day through setFullYear so that years 0–99 are not read as 1900–1999.
  date.setFullYear(year, month, day);
  return date;
}

/** The local day of a picked day, or nothing for an empty or unreadable one. */
export function localDayOf(dayText: string): LocalSpan | null {
  const instant = dateFromIsoDay(dayText);
  if (Number.isNaN(instant.getTime())) return null;
  const [year, month, day] = [instant.getFullYear(), instant.getMonth(), instant.getDate()];
  return { start: localTime(year, month, day, 0, 0, 0, 0), end: localTime(year, month, day, 23, 59, 59, 999) };
}

/** From the start of the local day of `startText` to the end of that of `endText`; nothing when
 * either is empty or the start comes after the end. */
export function localSpanOf(startText: string, endText: string): LocalSpan | null {
  const first = localDayOf(startText);
  const last = localDayOf(endText);
  if (!first || !last || first.start.getTime() > last.end.getTime()) return null;
  return { start: first.start, end: last.end };
}

/** The bounds of a date index read over a span (both included), or nothing. */
export function indexRangeOf(span: LocalSpan | null): IndexRange | null {
  return span ? { lower: span.start, upper: span.end } : null;
}

/** The instant of a stored date, or of a text that reads as one; NaN for anything else. */
export function timeOf(value: unknown): number {
  if (value instanceof Date) return value.getTime();
  if (typeof value === 'string' && value !== '') return new Date(value).getTime();
  return NaN;
}

/** Whether a record's date lies in the span; never for an empty span or an unreadable date. */
export function isInSpan(value: unknown, span: LocalSpan | null): boolean {
  if (!span) return false;
  const time = timeOf(value);
  return time >= span.start.getTime() && time <= span.end.getTime();
}
