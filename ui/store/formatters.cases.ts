// The formatter tables, run once per time zone by formatters.*.test.ts. Not a test file itself.
import { afterAll, describe, expect, it, vi } from 'vitest';
import {
  dateFromIsoDay, formatAriary, formatDateTime, formatInvoiceNumber, formatPlainNumber, isoDateText,
  joinClassNames, matchesSearch, todayIsoDate, type ClassNamePart, type SearchValue,
} from './formatters';

export type Zone = 'Indian/Antananarivo' | 'UTC';

/** Switches the process's time zone; call at the top of a test file, before any date is made. */
export function useTimeZone(zone: Zone): void {
  const previous = process.env.TZ;
  process.env.TZ = zone;
  afterAll(() => {
    if (previous === undefined) delete process.env.TZ;
    else process.env.TZ = previous;
  });
}

const utc = (...parts: [number, number, number, number?, number?]) => new Date(Date.UTC(...parts));

export function describeFormatters(zone: Zone): void {
  const inTana = zone === 'Indian/Antananarivo';

  it('runs in the intended time zone', () => {
    expect(new Date(Date.UTC(2024, 4, 31)).getTimezoneOffset()).toBe(inTana ? -180 : 0);
    expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe(zone);
  });

  describe('formatAriary', () => {
    it.each<[unknown, string]>([
      [0, '0 Ar'], [999, '999 Ar'], [1000, '1.000 Ar'], [12.49, '12 Ar'], [1234567.5, '1.234.568 Ar'],
      [-1234.5, '-1.234 Ar'], [-0.4, '0 Ar'], [NaN, '0 Ar'], [1234.5, '1.235 Ar'], [1000000, '1.000.000 Ar'],
      ['1500', '0 Ar'], [2.5, '3 Ar'], [-2.5, '-2 Ar'], [-0, '0 Ar'], [Infinity, '0 Ar'], [-Infinity, '0 Ar'],
      [null, '0 Ar'], [undefined, '0 Ar'], [-999.5, '-999 Ar'], [-1000.5, '-1.000 Ar'],
      [1e21, '1.000.000.000.000.000.000.000 Ar'],
    ])('%o gives «%s»', (value, expected) => {
      expect(formatAriary(value)).toBe(expected);
    });
  });

  describe('formatDateTime', () => {
    it.each<[string, unknown, string]>([
      ['a local afternoon', new Date(2024, 11, 31, 14, 5), '31/12/2024 14:05'],
      ['a stored day (UTC midnight)', utc(2024, 4, 31), inTana ? '31/05/2024 03:00' : '31/05/2024 00:00'],
      ['a backup text with Z', '2024-05-31T10:07:00.000Z', inTana ? '31/05/2024 13:07' : '31/05/2024 10:07'],
      ['a day alone, read as UTC', '2024-05-31', inTana ? '31/05/2024 03:00' : '31/05/2024 00:00'],
      ['a day and time without offset, read as local', '2024-05-31T08:09', '31/05/2024 08:09'],
      ['an early year', new Date(Date.UTC(2024, 0, 2)), inTana ? '02/01/2024 03:00' : '02/01/2024 00:00'],
      ['nothing', undefined, '-'],
      ['null', null, '-'],
      ['the empty text', '', '-'],
      ['an unreadable text', 'pas une date', '-'],
      ['an invalid date', new Date(NaN), '-'],
    ])('%s gives «%s»', (_label, value, expected) => {
      expect(formatDateTime(value)).toBe(expected);
    });
  });

  describe('formatInvoiceNumber', () => {
    it.each([[42, 'FAC-000042'], [1, 'FAC-000001'], [999999, 'FAC-999999'], [1234567, 'FAC-1234567']])(
      '%d gives «%s»',
      (id, expected) => expect(formatInvoiceNumber(id)).toBe(expected),
    );
  });

  describe('isoDateText', () => {
    it.each<[string, unknown, string]>([
      ['UTC midnight', utc(2024, 4, 31), '2024-05-31'],
      ['01:30 local on 31 May', new Date(2024, 4, 31, 1, 30), inTana ? '2024-05-30' : '2024-05-31'],
      ['03:00 local on 31 May', new Date(2024, 4, 31, 3, 0), '2024-05-31'],
      ['a backup text', '2024-12-31T23:59:59.999Z', '2024-12-31'],
      ['a year below 1000', utc(999, 0, 5), '0999-01-05'],
      ['an invalid date', new Date(NaN), ''],
      ['an unreadable text', 'demain', ''],
      ['the empty text', '', ''],
      ['nothing', undefined, ''],
    ])('%s gives «%s»', (_label, value, expected) => {
      expect(isoDateText(value)).toBe(expected);
    });
  });

  describe('todayIsoDate', () => {
    afterAll(() => vi.useRealTimers());
    it.each<[string, Date, string]>([
      ['at 01:30 local on 31 May', new Date(2024, 4, 31, 1, 30), inTana ? '2024-05-30' : '2024-05-31'],
      ['at 12:00 local on 31 May', new Date(2024, 4, 31, 12, 0), '2024-05-31'],
    ])('%s gives «%s»', (_label, now, expected) => {
      vi.useFakeTimers({ now });
      expect(todayIsoDate()).toBe(expected);
      vi.useRealTimers();
    });
  });

  describe('dateFromIsoDay', () => {
    it.each([['2024-05-31'], ['2024-02-29'], ['0099-12-31'], ['1970-01-01']])('%s is its UTC midnight', (day) => {
      const date = dateFromIsoDay(day);
      expect(date.getUTCHours() + date.getUTCMinutes()).toBe(0);
      expect(isoDateText(date)).toBe(day);
    });
    it('puts a picked day at 03:00 in Madagascar', () => {
      expect(dateFromIsoDay('2024-05-31').getTime()).toBe(Date.UTC(2024, 4, 31));
      expect(dateFromIsoDay('2024-05-31').getHours()).toBe(inTana ? 3 : 0);
    });
    it.each([['2024-02-30'], ['2023-02-29'], ['2024-13-01'], ['2024-5-31'], ['31/05/2024'], [''], [' 2024-05-31'], ['2024-05-31T00:00']])(
      '«%s» is an invalid date',
      (day) => expect(Number.isNaN(dateFromIsoDay(day).getTime())).toBe(true),
    );
  });

  describe('formatPlainNumber', () => {
    it.each<[number, string]>([
      [1200, '1200'], [12.5, '12.5'], [-3.25, '-3.25'], [0.1 + 0.2, '0.30000000000000004'], [1e-7, '0.0000001'],
      [-1.5e-10, '-0.00000000015'], [1e21, '1000000000000000000000'], [-1.2345e25, '-12345000000000000000000000'],
      [123456789e14, '12345678900000000000000'], [5e-324, `0.${'0'.repeat(323)}5`],
      [-0, '0'], [NaN, 'NaN'], [Infinity, 'Infinity'], [-Infinity, '-Infinity'],
    ])('%o gives «%s»', (value, expected) => {
      expect(formatPlainNumber(value)).toBe(expected);
      if (Number.isFinite(value)) expect(Number(formatPlainNumber(value))).toBe(value === 0 ? 0 : value);
    });
  });

  describe('matchesSearch', () => {
    it.each<[string, SearchValue[], boolean]>([
      ['   ', ['Crème'], true],
      ['', [undefined, null], true],
      ['  CRÈME ', ['crème de jour'], true],
      ['creme', ['Crème'], false],
      ['crème 1200', ['Crème', 1200], true],
      ['12.5', ['Savon', 12.5], true],
      ['1.200', ['Savon', 1200], false],
      ['x', [undefined, null], false],
      ['null', [null], false],
      ['de j', ['crème de jour'], true],
      ['ÉCLAT', ['Éclat'], true],
      ['0.0000001', ['Poudre', 1e-7], true],
      ['e-7', ['Poudre', 1e-7], false],
    ])('«%s» in %j is %s', (query, values, expected) => {
      expect(matchesSearch(query, values)).toBe(expected);
    });
  });

  describe('joinClassNames', () => {
    it.each<[ClassNamePart[], string]>([
      [['a', 'b'], 'a b'],
      [['a', '', 'b'], 'a b'],
      [['a', { b: true, c: false, d: 1, e: 0, f: null }], 'a b d'],
      [[false, null, undefined, 0, true, 'x'], 'x'],
      [[['nested'] as unknown as ClassNamePart, 'y'], 'y'],
      [[], ''],
    ])('%j gives «%s»', (parts, expected) => {
      expect(joinClassNames(...parts)).toBe(expected);
    });
  });
}
