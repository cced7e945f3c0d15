import { describe, expect, it } from 'vitest';
import { BlockDerivation, LIST_BLOCK_ROWS, ListBlocks } from './listBlocks';

interface Row {
  id: number;
  kind: 'in' | 'out';
  ownerId: number;
}
interface Owner {
  id: number;
  name: string;
}
type Owners = ReadonlyMap<number, Owner>;

const rowsOf = (count: number, from = 0): Row[] =>
  Array.from({ length: count }, (_, i) => ({ id: from + i, kind: (from + i) % 3 === 0 ? 'out' : 'in', ownerId: (from + i) % 7 }));
const ownersOf = (names: readonly string[]): Owners => new Map(names.map((name, id) => [id, { id, name }]));

const derive = (row: Row, owners: Owners) => {
  const owner = owners.get(row.ownerId);
  return row.kind === 'in' && owner ? `${row.id}:${owner.name}` : undefined;
};
const rebuilt = (rows: readonly Row[], owners: Owners) => rows.map((row) => derive(row, owners)).filter((item) => item !== undefined);

// The owners each record depends on, and those that differ between two owner lists.
const parts = {
  partOf: (row: Row) => row.ownerId,
  changed: (before: Owners, after: Owners) => new Set([...before.keys(), ...after.keys()].filter((id) => before.get(id) !== after.get(id))),
};

describe('BlockDerivation', () => {
  it.each([
    ['testing each record', undefined],
    ['looking only at the blocks of the owners changed', parts],
  ])('answers what deriving every record again answers, through writes and catalogue changes, %s', (_, told) => {
    let derived = 0;
    let tested = 0;
    const blocks = new BlockDerivation<Row, string, Owners>(
      (row, owners) => {
        derived += 1;
        return derive(row, owners);
      },
      (row, item, owners) => ((tested += 1), item === derive(row, owners)),
      told,
    );
    let owners = ownersOf(['a', 'b', 'c', 'd', 'e', 'f', 'g']);
    let rows = rowsOf(3 * LIST_BLOCK_ROWS + 17);
    expect(blocks.list(rows, owners)).toEqual(rebuilt(rows, owners));

    // Each change, with the owner whose records it may touch anywhere in the list.
    const steps: [string, () => void, number?][] = [
      ['records put in front, one write at a time', () => (rows = [...rowsOf(1, 90_000 + rows.length), ...rows])],
      ['a record taken out of the middle', () => (rows = rows.filter((row) => row.id !== LIST_BLOCK_ROWS + 5))],
      ['a record changed', () => (rows = rows.map((row) => (row.id === 40 ? { ...row, kind: 'out' } : row)))],
      ['an owner renamed', () => (owners = new Map([...owners, [3, { id: 3, name: 'renommé' }]])), 3],
      ['an owner removed', () => (owners = new Map([...owners].filter(([id]) => id !== 5))), 5],
      ['an owner that records point at added back', () => (owners = new Map([...owners, [5, { id: 5, name: 'revenu' }]])), 5],
      ['records appended at the end', () => (rows = [...rows, ...rowsOf(5, 200_000)])],
      ['records of a new owner put in front', () => {
        rows = [...rowsOf(3, 500_000).map((row) => ({ ...row, kind: 'in' as const, ownerId: 99 })), ...rows];
        owners = new Map([...owners, [99, { id: 99, name: 'nouveau' }]]);
      }, 99],
      ['that owner renamed', () => (owners = new Map([...owners, [99, { id: 99, name: 'renommé 99' }]])), 99],
    ];
    for (const [, change, owner] of steps) {
      change();
      for (let write = 0; write < 3; write += 1) {
        derived = 0;
        tested = 0;
        expect(blocks.list(rows, owners)).toEqual(rebuilt(rows, owners));
        // Told which owners changed, only the blocks that hold their records are tested.
        if (told && (write > 0 || owner === undefined)) expect(tested).toBe(0);
        if (told && write === 0 && owner === 99) expect(tested).toBeLessThanOrEqual(LIST_BLOCK_ROWS);
        // Only the blocks around the change, and the records of the owner changed, are derived again.
        const owned = write === 0 && owner !== undefined ? rows.filter((row) => row.ownerId === owner).length : 0;
        expect(derived).toBeLessThanOrEqual(2 * LIST_BLOCK_ROWS + 8 + owned);
        if (write < 2) rows = [...rowsOf(1, 300_000 + rows.length), ...rows];
      }
    }
  });

  it('works out at most one block again for each record put in front, however many writes came before', () => {
    let derived = 0;
    const blocks = new BlockDerivation<Row, number, null>((row) => ((derived += 1), row.id), () => true);
    let rows = rowsOf(2 * LIST_BLOCK_ROWS);
    blocks.list(rows, null);
    for (let write = 0; write < 3 * LIST_BLOCK_ROWS; write += 1) {
      rows = [...rowsOf(1, 20_000 + write), ...rows];
      derived = 0;
      const items = blocks.list(rows, null);
      expect(derived).toBeLessThanOrEqual(LIST_BLOCK_ROWS);
      if (write % 1_000 === 0) expect(items).toEqual(rows.map((row) => row.id));
    }
  });
});

describe('ListBlocks', () => {
  it('keeps no block that a later block took in, as records are put in front one write at a time', () => {
    const blocks = new ListBlocks<Row, { rows: readonly Row[] }>((rows) => ({ rows }));
    let rows = rowsOf(LIST_BLOCK_ROWS);
    const walk = () => {
      const starts = new Set<number>();
      for (let position = 0; position < rows.length; position += blocks.at(rows, position).rows.length) starts.add(position);
      return starts;
    };
    walk();
    for (let write = 0; write < 40; write += 1) {
      rows = [...rowsOf(1, 50_000 + write), ...rows];
      const starts = walk();
      // A record inside a block must not start one of its own: that block is kept for as long
      // as the record lives, and one more short block piles up at each write.
      const kept = rows.map((_, position) => position).filter((position) => !starts.has(position) && blocks.known(rows, position));
      expect(kept).toEqual([]);
    }
  });
});
