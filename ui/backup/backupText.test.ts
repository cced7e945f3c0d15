import { describe, expect, it } from 'vitest';
import { backupFilePieces } from './backupText';
import { buildShopRecords } from './shopFixture';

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
