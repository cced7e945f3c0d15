// Ten thousand damaged backup files: flipped bytes, truncated text, wrong types at every field,
// huge numbers and deep nesting; then files whose texts are full of escapes, whose records run
// to megabytes, hold thousands of short texts or lists nested deeper than a piece, written by the
// file writer and read back by the reader. The file reader reads each text, cut into pieces
// anywhere, as JSON.parse reads it whole. None may crash the clean-up; what it keeps is always of
// the type the screens read; a sample goes through the real restore, where a refusal must leave
// the stored bytes as they were and an acceptance must leave tables that every read opens and
// that take new records above the restored ids.
import { isDeepStrictEqual } from 'node:util';
import { serialize } from 'node:v8';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { SCHEMA_VERSIONS, ShopDatabase } from '../store';
import { freshDatabase, readRawDatabase } from '../store/testing';
import { readBackupContent } from './format/backupReader';
import { backupFilePieces } from './format/backupText';
import { BACKUP_TABLES, type BackupTableName } from './format/constants';
import { exportBackup } from './exportBackup';
import { BACKUP_DATE_FIELDS, reviveDates } from './reviveDates';
import { restoreBackup } from './restoreBackup';
import { sanitizeRows } from './sanitizeRows';
import { backupFileText, buildShopRecords } from './shopFixture';
import { validateBackup } from './validateBackup';

const CASES = 10_000;
const RESTORE_EVERY = 50;
const NAME = 'fuzz-test';

function generator(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (high: number) => Math.floor(next() * high);
  return { next, int, pick: <T>(list: readonly T[]): T => list[int(list.length)] };
}

const nested = (depth: number, leaf: unknown, asList: boolean): unknown => {
  let value = leaf;
  for (let level = 0; level < depth; level += 1) value = asList ? [value] : { v: value };
  return value;
};

// Values a JSON reader can hand over («1e999» reads as Infinity).
const ODD_VALUES: readonly unknown[] = [
  null, true, false, 0, -0, -1, 1.5, 1e308, -1e308, Infinity, -Infinity, 2 ** 53, 2 ** 60, '', ' ', 'x', '12', ' -3.5 ',
  '0x1f', 'Infinity', '2024-05-31', '2024-05-31T10:00:00.000Z', 'demain', '__proto__', [], [1, 'a'], {}, { id: 1 },
  { toString: 1 }, nested(200, 1, true), nested(200, 'x', false),
];

type Json = Record<string, unknown>;

/**
 * One damaged file: its text when the damage is to the text, else its content as a JSON reader
 * could give it. Changes copy what they touch along their path, so the undamaged file stays as it is.
 */
function damaged(text: string, parsedBase: Json, random: ReturnType<typeof generator>): { text: string; content?: unknown } | { content: unknown } {
  const kind = random.int(10);
  if (kind === 0) {
    let flipped = text;
    for (let flips = 1 + random.int(4); flips > 0; flips -= 1) {
      const at = random.int(flipped.length);
      flipped = flipped.slice(0, at) + random.pick([...'{}[]",:0123456789e.-tnfx ']) + flipped.slice(at + 1);
    }
    return { text: flipped };
  }
  if (kind === 1) return { text: text.slice(0, random.int(text.length)) };
  const content: Json = { ...parsedBase };
  for (let changes = 1 + random.int(3); changes > 0; changes -= 1) {
    const where = random.int(20);
    if (where === 0) {
      content[random.pick(['appCode', 'backupVersion', 'exportedAt', 'tables'])] = random.pick(ODD_VALUES);
      continue;
    }
    if (!isRecord(content.tables)) continue;
    const tables = (content.tables = { ...(content.tables as Json) });
    const table = random.pick(BACKUP_TABLES);
    if (where === 1) {
      tables[table] = random.pick(ODD_VALUES);
      continue;
    }
    if (!Array.isArray(tables[table]) || (tables[table] as unknown[]).length === 0) continue;
    const rows = (tables[table] = [...(tables[table] as unknown[])]);
    const index = random.int(rows.length);
    if (where === 2 || !isRecord(rows[index])) {
      rows[index] = random.pick(ODD_VALUES);
      continue;
    }
    const row = (rows[index] = { ...(rows[index] as Json) });
    const field = random.next() < 0.9 ? random.pick(Object.keys(row)) : random.pick(['id', 'items', 'paymentHistory', 'status']);
    const value = row[field];
    if (!Array.isArray(value) || value.length === 0 || random.next() < 0.5) {
      row[field] = random.pick(ODD_VALUES);
      continue;
    }
    const list = (row[field] = [...value]);
    const at = random.int(list.length);
    if (isRecord(list[at]) && random.next() < 0.7) {
      const element = (list[at] = { ...(list[at] as Json) });
      element[random.pick(Object.keys(element).concat('amount'))] = random.pick(ODD_VALUES);
    } else list[at] = random.pick(ODD_VALUES);
  }
  return { content };
}

function parseOrUndefined(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/** The text read by the file reader from its bytes cut at random places; undefined when refused. */
async function readOrUndefined(text: string, random: ReturnType<typeof generator>): Promise<unknown> {
  const bytes = new TextEncoder().encode(text);
  const pieces: Uint8Array[] = [];
  const longest = 256 + random.int(8192);
  for (let at = 0; at < bytes.length; ) {
    const size = 1 + random.int(longest);
    pieces.push(bytes.subarray(at, at + size));
    at += size;
  }
  try {
    return await readBackupContent(pieces);
  } catch (error) {
    expect(error).toBeInstanceOf(SyntaxError);
    return undefined;
  }
}

/** Ids of other records: numbers, or texts as the ids they name may be. */
const REFERENCES = new Set(['productId', 'saleId', 'contactId', 'customerId', 'shiftId', 'referenceId']);

/** Per table, the fields that hold numbers and texts in the undamaged shop (dates, ids and references aside). */
function fieldTypes(base: Json): Record<string, { numbers: Set<string>; texts: Set<string> }> {
  const types: Record<string, { numbers: Set<string>; texts: Set<string> }> = {};
  for (const table of BACKUP_TABLES) {
    const numbers = new Set<string>();
    const texts = new Set<string>();
    for (const row of (base.tables as Record<string, Json[]>)[table]) {
      for (const [field, value] of Object.entries(row)) {
        if (field === 'id' || REFERENCES.has(field) || BACKUP_DATE_FIELDS[table].includes(field)) continue;
        if (typeof value === 'number') numbers.add(field);
        if (typeof value === 'string') texts.add(field);
      }
    }
    types[table] = { numbers, texts };
  }
  return types;
}

const isRecord = (value: unknown) => typeof value === 'object' && value !== null && !Array.isArray(value);

/** What the screens rely on in every stored row: records, finite numbers, texts, lists of records. */
function typeProblems(table: BackupTableName, rows: Json[], types: ReturnType<typeof fieldTypes>): string[] {
  const problems: string[] = [];
  for (const row of rows) {
    if (!isRecord(row)) problems.push(`${table}: a row that is not a record`);
    for (const field of types[table].numbers) {
      const value = row[field];
      if (value !== undefined && value !== null && !(typeof value === 'number' && Number.isFinite(value))) {
        problems.push(`${table}.${field} = ${String(value)}`);
      }
    }
    for (const field of types[table].texts) {
      const value = row[field];
      if (value !== undefined && value !== null && typeof value !== 'string') problems.push(`${table}.${field} is not a text`);
    }
    for (const field of REFERENCES) {
      const value = row[field];
      if (value !== undefined && value !== null && typeof value !== 'string' && !(typeof value === 'number' && Number.isFinite(value))) {
        problems.push(`${table}.${field} = ${String(value)}`);
      }
    }
    const list = table === 'credits' ? 'paymentHistory' : table === 'manualInventories' ? 'items' : undefined;
    if (list && !(Array.isArray(row[list]) && (row[list] as unknown[]).every(isRecord))) {
      problems.push(`${table}.${list} is not a list of records`);
    }
  }
  return problems;
}

async function storedBytes(): Promise<Buffer> {
  const { records } = await readRawDatabase(NAME);
  return serialize(records);
}

/** Every read that the screens make: whole tables, each index in both directions, the first record. */
async function readsOpen(database: ShopDatabase): Promise<void> {
  const schema = SCHEMA_VERSIONS.at(-1)!.stores;
  for (const table of BACKUP_TABLES) {
    await database.table(table).toArray();
    await database.table(table).toCollection().first();
    for (const index of schema[table].split(',').slice(1).map((part) => part.trim())) {
      await database.table(table).orderBy(index).toArray();
      await database.table(table).orderBy(index).reverse().toArray();
    }
  }
}

describe('damaged backup files', () => {
  let database: ShopDatabase;
  let base: Json;
  let text: string;
  beforeAll(async () => {
    database = await freshDatabase(undefined, { name: NAME });
    await database.transaction('rw', [...BACKUP_TABLES], async () => {
      const shop = buildShopRecords(10);
      for (const table of BACKUP_TABLES) await database.table(table).bulkAdd(shop[table]);
    });
    text = backupFileText(await exportBackup(database));
    base = JSON.parse(text) as Json;
  });
  afterAll(() => database.close());

  it(`never crash the clean-up, keep only readable types, and restore whole or not at all (${CASES} files)`, async () => {
    const random = generator(77);
    const types = fieldTypes(base);
    const outcomes = { unparsable: 0, refused: 0, cleaned: 0, restored: 0, restoreRefused: 0 };
    const problems: string[] = [];
    for (let run = 0; run < CASES; run += 1) {
      const damage = damaged(text, base, random);
      // The reader reads every damaged text, and the text of one content damage in ten; the
      // content damages go on as they are, with values («1e999» read as Infinity) a text would lose.
      if ('text' in damage || run % 10 === 0) {
        const damagedText = 'text' in damage ? damage.text : JSON.stringify(damage.content);
        const read = await readOrUndefined(damagedText, random);
        if (!isDeepStrictEqual(read, parseOrUndefined(damagedText))) problems.push(`case ${run}: the reader differs from JSON.parse`);
        if ('text' in damage) damage.content = read;
      }
      const { content } = damage as { content: unknown };
      if (content === undefined) {
        outcomes.unparsable += 1;
        continue;
      }
      let accepted = true;
      try {
        const backup = validateBackup(content);
        for (const table of BACKUP_TABLES) {
          problems.push(...typeProblems(table, sanitizeRows(table, reviveDates(table, backup.tables[table])), types));
        }
        outcomes.cleaned += 1;
      } catch (error) {
        expect((error as Error).message).toBe('Ce fichier n’est pas une sauvegarde boutique cosmétique valide.');
        outcomes.refused += 1;
        accepted = false;
      }
      if (run % RESTORE_EVERY !== 0) continue;

      const before = await storedBytes();
      try {
        await restoreBackup(content, database);
      } catch (error) {
        expect(error).toBeInstanceOf(Error);
        expect((await storedBytes()).equals(before), `case ${run} changed the data while refused`).toBe(true);
        if (accepted) outcomes.restoreRefused += 1;
        continue;
      }
      outcomes.restored += 1;
      await readsOpen(database);
      for (const table of BACKUP_TABLES) {
        const ids = (await database.table(table).toCollection().primaryKeys()).filter((id): id is number => typeof id === 'number');
        const added = await database.table(table).add({});
        expect(added).toBeGreaterThan(Math.max(0, ...ids));
      }
    }
    expect(problems.slice(0, 10)).toEqual([]);
    // Every kind of outcome occurs, so the run proves something about each.
    for (const count of Object.values(outcomes)) expect(count).toBeGreaterThan(0);
  }, 180_000);
});

// Characters that JSON writes as escapes, and those around them that a reader may trip on.
const ESCAPE_PIECES = ['\n', '"', '\\', '\\"', '\u0001', '\t', '\ud800', '\udc00', '💄', 'é', '/', 'u', ' ', '}', ']'];

/** A text of `length` pieces, mostly escapes, in runs of the same piece as often as not. */
function escapeText(random: ReturnType<typeof generator>, length: number): string {
  const parts: string[] = [];
  while (parts.length < length) {
    const piece = random.pick(ESCAPE_PIECES);
    const run = random.next() < 0.5 ? 1 : 1 + random.int(2000);
    for (let i = 0; i < run && parts.length < length; i += 1) parts.push(piece);
  }
  return parts.join('');
}

/** Lists and objects nested `depth` times around a short text, with records that end beside some of them. */
function nestedRecords(random: ReturnType<typeof generator>, depth: number): unknown {
  let value: unknown = escapeText(random, random.int(5));
  for (let level = 0; level < depth; level += 1) {
    const inner = { a: value };
    const beside = random.next() < 0.3 ? [escapeText(random, random.int(5)), { b: [1, {}] }] : [];
    value = random.next() < 0.5 ? [...beside, inner] : [inner, ...beside];
  }
  return value;
}

describe('escape-heavy files and records of megabytes', () => {
  const FILES = 30;
  let database: ShopDatabase;
  beforeAll(async () => {
    database = await freshDatabase(undefined, { name: `${NAME}-escapes` });
  });
  afterAll(() => database.close());

  it(`write and read back as JSON.parse reads them, cut anywhere, and restore as they were (${FILES} files)`, async () => {
    const random = generator(2026);
    const problems: string[] = [];
    for (let run = 0; run < FILES; run += 1) {
      // One record of one or two MB, many small ones, texts of escapes in keys and values.
      const shop = buildShopRecords(5 + random.int(40), run);
      for (const table of BACKUP_TABLES) {
        for (const row of shop[table] as Json[]) {
          if (random.next() < 0.3) row.comment = escapeText(random, random.int(300));
          if (random.next() < 0.05) row[escapeText(random, 1 + random.int(8))] = escapeText(random, random.int(50));
        }
      }
      const large = random.pick(shop.stockMovements) as Json;
      large.comment = escapeText(random, 300_000 + random.int(300_000));
      // Records read member by member across the pieces' edges: thousands of short texts that
      // start with an escape, and lists nested deeper than a piece.
      const wide = random.pick(shop.products) as Json;
      for (let member = 0, count = 1000 + random.int(4000); member < count; member += 1) {
        wide[`m${member}`] = escapeText(random, 1 + random.int(4));
      }
      (random.pick(shop.sales) as Json).comment = nestedRecords(random, 100 + random.int(200));
      const backup = { appCode: 'VELORANE', backupVersion: 1, exportedAt: escapeText(random, 20), tables: shop };
      const pieces = [...backupFilePieces(backup, 1 + random.int(1 << 16))];
      const text = Buffer.concat(pieces).toString('utf8');
      const expected = JSON.parse(text) as Json;
      if (text !== JSON.stringify(backup, null, 2)) problems.push(`file ${run}: the writer differs from JSON.stringify`);
      if (!isDeepStrictEqual(await readOrUndefined(text, random), expected)) problems.push(`file ${run}: the reader differs from JSON.parse`);
      if (run % 10 !== 0) continue;
      await restoreBackup(expected, database);
      const movements = await database.stockMovements.toArray();
      if (!isDeepStrictEqual(movements.map((row) => row.comment), (expected.tables as Record<string, Json[]>).stockMovements.map((row) => row.comment))) {
        problems.push(`file ${run}: the restored comments differ`);
      }
    }
    expect(problems.slice(0, 10)).toEqual([]);
  }, 180_000);
});

