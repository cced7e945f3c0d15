// The backup reader beside JSON.parse of the same text, no store involved: files whose texts are
// full of escapes, records of many small texts that start with an escape, values nested deeper
// than a piece, and the five-year shop's file. The reader gets the file's UTF-8 bytes in the
// pieces of a picked file (4 MiB) and decodes them as it goes; JSON.parse gets the text already
// decoded, read whole. The five-year file is longer than the engine's longest string, so there
// JSON.parse reads each table's list whole (written without the file's four spaces of
// indentation, a little shorter than the reader's text), keeping every list's records until the
// last, and its times are added up.
import { readBackupContent } from '../../../ui/backup/format/backupReader';
import { backupFilePieces } from '../../../ui/backup/format/backupText';
import { BACKUP_TABLES } from '../../../ui/backup/format/constants';
import type { TableName } from '../../../ui/store/db';
import { shopSlices } from './fiveYears';

const PIECE_BYTES = 4 << 20;

export interface ReadingRow {
  file: string;
  'file MB': string;
  'JSON.parse ms': string;
  'reader ms': string;
  ratio: string;
}

const log = (text: string) => console.log(`[bench] ${text}`);

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

/** The writer's bytes cut again into the pieces a picked file is read in. */
function filePieces(file: unknown): { pieces: Uint8Array[]; bytes: number } {
  const pieces: Uint8Array[] = [];
  let bytes = 0;
  let pending: Uint8Array[] = [];
  let pendingBytes = 0;
  const flush = () => {
    const piece = new Uint8Array(pendingBytes);
    let at = 0;
    for (const part of pending) {
      piece.set(part, at);
      at += part.length;
    }
    pieces.push(piece);
    pending = [];
    pendingBytes = 0;
  };
  for (const part of backupFilePieces(file)) {
    for (let at = 0; at < part.length; ) {
      const take = Math.min(part.length - at, PIECE_BYTES - pendingBytes);
      pending.push(part.subarray(at, at + take));
      pendingBytes += take;
      at += take;
      if (pendingBytes === PIECE_BYTES) flush();
    }
    bytes += part.length;
  }
  if (pendingBytes > 0) flush();
  return { pieces, bytes };
}

const fileOf = (tables: object) => ({ appCode: 'VELORANE', backupVersion: 1, exportedAt: new Date().toISOString(), tables });

function row(file: string, bytes: number, parseMs: number, readerMs: number): ReadingRow {
  return {
    file, 'file MB': (bytes / 1e6).toFixed(1), 'JSON.parse ms': parseMs.toFixed(0), 'reader ms': readerMs.toFixed(0),
    ratio: (readerMs / parseMs).toFixed(2),
  };
}

async function timedReader(pieces: Uint8Array[]): Promise<number> {
  const started = performance.now();
  await readBackupContent(pieces);
  return performance.now() - started;
}

function timedParse(text: string): number {
  const started = performance.now();
  JSON.parse(text);
  return performance.now() - started;
}

/**
 * A row takes at least `rounds` rounds, more (up to 25) until the reader has taken 2 s in them,
 * so that a row of a few milliseconds is not the median of a few pauses of the machine; fewer
 * (at least one) once the reader has taken 20 s.
 */
const ROUNDS_AT_MOST = 25;
const READING_AT_LEAST_MS = 2_000;
const READING_AT_MOST_MS = 20_000;

/** The median times of JSON.parse of `text` and of the reader of `pieces` (the same file's bytes). */
async function timedRow(label: string, text: string, pieces: Uint8Array[], bytes: number, rounds: number): Promise<ReadingRow> {
  const parse: number[] = [];
  const reader: number[] = [];
  let spent = 0;
  while (reader.length < ROUNDS_AT_MOST && spent < READING_AT_MOST_MS && (reader.length < rounds || spent < READING_AT_LEAST_MS)) {
    parse.push(timedParse(text));
    reader.push(await timedReader(pieces));
    spent += reader.at(-1)!;
  }
  return row(label, bytes, median(parse), median(reader));
}

/** A file as the writer makes it. */
function writtenRow(label: string, file: object, rounds: number): Promise<ReadingRow> {
  const { pieces, bytes } = filePieces(file);
  return timedRow(label, JSON.stringify(file, null, 2), pieces, bytes, rounds);
}

/** A file given as its text (a shape the writer does not make: without indentation), cut as a picked file is. */
function textRow(label: string, text: string, rounds: number): Promise<ReadingRow> {
  const encoded = new TextEncoder().encode(text);
  const pieces: Uint8Array[] = [];
  for (let at = 0; at < encoded.length; at += PIECE_BYTES) pieces.push(encoded.subarray(at, at + PIECE_BYTES));
  return timedRow(label, text, pieces, encoded.length, rounds);
}

/** One note of `count` times `piece`, in a file of one product. */
function escapeRow(label: string, piece: string, count: number, rounds: number): Promise<ReadingRow> {
  return writtenRow(label, fileOf({ products: [{ id: 1, name: 'Crème', notes: piece.repeat(count) }] }), rounds);
}

/** A record of `count` members, each holding `value`. */
function manyMembers(count: number, value: string): Record<string, unknown> {
  const record: Record<string, unknown> = { id: 1 };
  for (let member = 0; member < count; member += 1) record[`m${member}`] = value;
  return record;
}

/** Products of 1,000 members holding `value`, as many as make about `megabytes` MB. */
function memberRecords(megabytes: number, value: string): Record<string, unknown>[] {
  const one = manyMembers(1000, value);
  const recordBytes = JSON.stringify(one, null, 2).length;
  return Array.from({ length: Math.max(1, Math.round((megabytes * 1e6) / recordBytes)) }, (_, id) => ({ ...one, id: id + 1 }));
}

/** A file of one product whose note is `levels` times `open`, a number, then the closings. */
function nestedText(levels: number, open: string, close: string): string {
  const head = JSON.stringify({ appCode: 'VELORANE', backupVersion: 1, exportedAt: new Date().toISOString() }).slice(0, -1);
  return `${head},"tables":{"products":[{"id":1,"notes":${open.repeat(levels)}1${close.repeat(levels)}}]}}`;
}

/** The shop of `years` years: each table's list parsed whole, then the whole file through the reader. */
async function shopRow(years: number): Promise<ReadingRow> {
  const tables = Object.fromEntries(BACKUP_TABLES.map((name) => [name, [] as object[]])) as Record<TableName, object[]>;
  for (const [table, rows] of shopSlices(years)) for (const record of rows) tables[table].push(record);
  log(`boutique de ${years} an(s) générée`);
  let parseMs = 0;
  // Each list's records stay until the last one is read, as they do when the whole text is read at once.
  let read: unknown[] = [];
  for (const name of BACKUP_TABLES) {
    let text: string | undefined = JSON.stringify(tables[name], null, 2);
    const started = performance.now();
    read.push(JSON.parse(text));
    parseMs += performance.now() - started;
    text = undefined;
  }
  read = [];
  log(`JSON.parse de chaque table : ${parseMs.toFixed(0)} ms`);
  const { pieces, bytes } = filePieces(fileOf(tables));
  for (const name of BACKUP_TABLES) tables[name] = [];
  log(`fichier écrit : ${(bytes / 1e6).toFixed(0)} MB`);
  const readerMs = await timedReader(pieces);
  return row(`the ${years}-year shop (JSON.parse: each table's list)`, bytes, parseMs, readerMs);
}

/**
 * Every row: the escape-heavy files and the records read member by member (medians of at least
 * `rounds` rounds, see `timedRow`), then the shop of `years` years once.
 */
export async function readingRows(years: number, rounds = 5): Promise<ReadingRow[]> {
  const rows: ReadingRow[] = [];
  const escapes: [string, string, number][] = [
    ['300,000 line breaks in one note', '\n', 300_000],
    ['1,000,000 line breaks in one note', '\n', 1_000_000],
    ['1,000,000 escaped quotes and backslashes', '\\"', 1_000_000],
    ['1,000,000 control characters (\\u0001)', '\u0001', 1_000_000],
    ['1,000,000 lines of text', 'Ligne de note «éclat»\n', 1_000_000],
  ];
  for (const [label, piece, count] of escapes) {
    rows.push(await escapeRow(label, piece, count, rounds));
    log(JSON.stringify(rows.at(-1)));
  }
  // Records longer than a piece are read member by member across its edge: texts that start with
  // an escape, and lists nested deeper than what is left of the piece.
  const shapes: (() => Promise<ReadingRow>)[] = [
    () => writtenRow('a record of 16,000 texts «"»', fileOf({ products: [manyMembers(16_000, '"')] }), rounds),
    () => writtenRow('a record of 64,000 texts «"»', fileOf({ products: [manyMembers(64_000, '"')] }), rounds),
    () => writtenRow('1 MB of 1,000-member records, texts «a"b»', fileOf({ products: memberRecords(1, 'a"b') }), rounds),
    () => writtenRow('50 MB of 1,000-member records, texts «a"b»', fileOf({ products: memberRecords(50, 'a"b') }), rounds),
    () => textRow('16,000 objects nested «{"a":»', nestedText(16_000, '{"a":', '}'), rounds),
    () => textRow('16,000 lists nested «[{"a":»', nestedText(16_000, '[{"a":', '}]'), rounds),
    () => textRow('32,000 lists nested «[{"a":»', nestedText(32_000, '[{"a":', '}]'), rounds),
  ];
  for (const shape of shapes) {
    rows.push(await shape());
    log(JSON.stringify(rows.at(-1)));
  }
  rows.push(await shopRow(years));
  log(JSON.stringify(rows.at(-1)));
  return rows;
}
