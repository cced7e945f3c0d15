import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { backupFilePieces } from './backupText';
import { buildShopRecords } from '../shopFixture';

/** The pieces make, byte for byte, the UTF-8 of JSON.stringify(value, null, 2). */
function expectTextOf(pieces: Iterable<Uint8Array>, value: unknown): void {
  const got = Buffer.concat([...pieces]);
  const want = Buffer.from(JSON.stringify(value, null, 2), 'utf8');
  if (!got.equals(want)) expect(got.toString('utf8')).toBe(want.toString('utf8'));
  expect(got.equals(want)).toBe(true);
}

/** A backup with every odd value the format meets, and a table longer than one JSON.stringify takes. */
function oddBackup(): Record<string, unknown> {
  const shop = buildShopRecords(220);
  return {
    tables: {
      ...shop,
      products: [
        {
          id: 1, name: 'Crème «éclat» 💄 \ud800 seul \udc00', buyPrice: Number.NaN, sellPrice: Infinity, currentStock: -0,
          unit: 'PIÈCE', otherUnit: undefined, entryDate: new Date(Date.UTC(2024, 4, 31)), lastUpdated: new Date(Number.NaN),
          note: 'ligne 1\nligne 2 "guillemets" \\ ] } , :', empty: {}, none: [], fn: () => 1,
        },
        ...shop.products.slice(1),
      ],
      config: [],
      personnel: [undefined, null, 7, 'texte', [1, [2, []]]],
      'clé \u2028 étrange "x"': { inner: [1, 2], date: new Date(0) },
      vide: {},
    },
    exportedAt: '2024-05-31T11:05:07.123Z',
    extra: [{ a: 1 }, []],
    skipped: undefined,
    appCode: 'VELORANE',
    backupVersion: 1,
  };
}

describe('backupFilePieces', () => {
  it.each([1, 2, 3, 7, 1000, undefined])('writes exactly JSON.stringify’s text, in pieces of %s characters', (pieceChars) => {
    const backup = oddBackup();
    const pieces = [...backupFilePieces(backup, pieceChars)];
    expectTextOf(pieces, backup);
    if (pieceChars === 1000) {
      expect(pieces.length).toBeGreaterThan(100);
      // No piece cuts a character in two: each decodes on its own.
      for (const piece of pieces) expect(new TextDecoder('utf-8', { fatal: true }).decode(piece).length).toBeLessThanOrEqual(1001);
    }
  });

  it.each<[string, unknown]>([
    ['an empty backup', {}],
    ['empty tables', { tables: {} }],
    ['a list at the top', [1, { a: [] }]],
    ['a value with its own toJSON', { toJSON: () => ({ b: 2 }) }],
    ['a date alone', new Date(Date.UTC(2024, 0, 1))],
    ['tables that are a list', { tables: [{ id: 1 }, 'x'] }],
  ])('writes %s as JSON.stringify does', (_case, value) => {
    expectTextOf(backupFilePieces(value, 3), value);
  });

  it('throws what JSON.stringify throws, when the writing reaches it', () => {
    const cycle: Record<string, unknown> = { id: 1 };
    cycle.self = cycle;
    const pieces = backupFilePieces({ appCode: 'VELORANE', tables: { products: [cycle] } });
    expect(() => [...pieces]).toThrow(TypeError);
  });
});

// The engine's longest string is about 2^29 characters: a file, or a single record, can be longer.
// Here JSON.stringify refuses, as the engine does past its limit, any text longer than 2^21
// characters, so that records of a MB or two show what a shop of very large records meets.
describe('backupFilePieces past the longest string', () => {
  const LIMIT = 1 << 21;
  const stringify = JSON.stringify;
  beforeEach(() => {
    vi.spyOn(JSON, 'stringify').mockImplementation((...args: Parameters<typeof JSON.stringify>) => {
      const text = stringify(...args) as string | undefined;
      if (text !== undefined && text.length > LIMIT) throw new RangeError('Invalid string length');
      return text as string;
    });
  });
  afterEach(() => vi.restoreAllMocks());

  const textOf = (value: unknown) => Buffer.from(stringify(value, null, 2), 'utf8');

  it('writes records of a few hundred kB whose file is longer than the longest string, exactly', () => {
    // A control character is one character in the store and six in the file («\u0001»).
    const rows = Array.from({ length: 12 }, (_, index) => ({ id: index + 1, notes: `${index}${'\u0001'.repeat(50_000)}é` }));
    const backup = { appCode: 'VELORANE', backupVersion: 1, tables: { manualInventories: rows, config: [{ id: 1 }] } };
    expect(() => JSON.stringify(backup, null, 2)).toThrow(RangeError);
    expect(Buffer.concat([...backupFilePieces(backup)]).equals(textOf(backup))).toBe(true);
  });

  it('writes one record longer than the longest string a member at a time, its long text in slices', () => {
    // The character outside the Basic Multilingual Plane straddles the end of the first slice.
    const logo = `${'\u0001'.repeat((1 << 18) - 1)}💄${'\u0001'.repeat(100_000)}${'\n'.repeat(100_000)}`;
    const backup = { tables: { config: [{ id: 1, logo, shopName: 'x', list: [{ logo }] }], personnel: [] } };
    expect(() => JSON.stringify(backup.tables.config[0], null, 2)).toThrow(RangeError);
    expect(Buffer.concat([...backupFilePieces(backup)]).equals(textOf(backup))).toBe(true);
  });
});
