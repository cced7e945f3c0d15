// The backup reader beside JSON.parse of the same text, no store involved: files whose texts are
// full of escapes, and the five-year shop's file. The reader gets the file's UTF-8 bytes in the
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

/** One note of `count` times `piece`, in a file of one product. */
async function escapeRow(label: string, piece: string, count: number, rounds: number): Promise<ReadingRow> {
  const file = fileOf({ products: [{ id: 1, name: 'Crème', notes: piece.repeat(count) }] });
  const { pieces, bytes } = filePieces(file);
  const text = JSON.stringify(file, null, 2);
  const parse: number[] = [];
  const reader: number[] = [];
  for (let round = 0; round < rounds; round += 1) {
    parse.push(timedParse(text));
    reader.push(await timedReader(pieces));
  }
  return row(label, bytes, median(parse), median(reader));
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

/** Every row: the escape-heavy files (median of `rounds`), then the shop of `years` years once. */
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
  rows.push(await shopRow(years));
  log(JSON.stringify(rows.at(-1)));
  return rows;
}
