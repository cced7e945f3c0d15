// What each write of the store's log held during a traced run, read back from the bytes the
// engine wrote: the log's records (one per write of the database), each a batch of puts and
// deletes whose keys say what they touch (an object store's record, its index entries, its
// metadata, or the engine's own undo log of an open transaction). Grouped by the sync that ends
// each transaction, they show how many log writes one posting costs and what each one carried.
import path from 'node:path';
import type { FileEvent } from './fileTrace';
import { logRecordsFrom, type LogReader } from './levelDbLog';

/** What one key of a batch touches. */
type KeyKind =
  | { kind: 'record' | 'exists' | 'index'; store: number }
  | { kind: 'store metadata'; store: number; field: number }
  | { kind: 'undo log' | 'database metadata' | 'other' };

export interface LogWrite {
  file: string;
  at: number;
  /** Puts and deletes of object store records, as "put 3" / "delete 3" (store numbers). */
  records: string[];
  /** Whether every key is the engine's own undo log or its clean-up (no data of the shop). */
  scopesOnly: boolean;
  /** Whether it only removed stale index entries (met by an index read, and dropped then). */
  staleIndexOnly: boolean;
  text: string;
}

export interface TransactionWrites {
  kind: string;
  /** The log writes of the shop's data, the last one the synced commit. */
  writes: LogWrite[];
}

const varint = (bytes: Buffer, at: number): [number, number] => {
  let value = 0;
  let shift = 0;
  for (;;) {
    const byte = bytes[at];
    at += 1;
    value += (byte & 0x7f) * 2 ** shift;
    if (byte < 0x80) return [value, at];
    shift += 7;
  }
};

const littleEndian = (bytes: Buffer, at: number, length: number) => {
  let value = 0;
  for (let index = length - 1; index >= 0; index -= 1) value = value * 256 + bytes[at + index];
  return value;
};

/** The engine's key layout: a prefix of database, object store and index numbers. */
function keyKind(key: Buffer): KeyKind {
  if (key.length < 4) return { kind: 'other' };
  const lengths = key[0];
  const databaseLength = (lengths >> 5) + 1;
  const storeLength = ((lengths >> 2) & 7) + 1;
  const indexLength = (lengths & 3) + 1;
  let at = 1;
  const database = littleEndian(key, at, databaseLength);
  at += databaseLength;
  const store = littleEndian(key, at, storeLength);
  at += storeLength;
  const index = littleEndian(key, at, indexLength);
  at += indexLength;
  if (database === 0) return key[at] === 50 ? { kind: 'undo log' } : { kind: 'other' };
  if (store === 0) {
    if (key[at] !== 50) return { kind: 'database metadata' };
    const [metaStore, next] = varint(key, at + 1);
    return { kind: 'store metadata', store: metaStore, field: key[next] };
  }
  if (index === 1) return { kind: 'record', store };
  if (index === 2) return { kind: 'exists', store };
  return { kind: 'index', store };
}

/** The entries of one database write (a batch): puts and deletes with their keys. */
export function batchEntries(batch: Buffer): { put: boolean; key: Buffer; value?: Buffer }[] {
  const entries: { put: boolean; key: Buffer; value?: Buffer }[] = [];
  let at = 12;
  while (at < batch.length) {
    const tag = batch[at];
    at += 1;
    const [keyLength, keyAt] = varint(batch, at);
    const key = batch.subarray(keyAt, keyAt + keyLength);
    at = keyAt + keyLength;
    if (tag === 1) {
      const [valueLength, valueAt] = varint(batch, at);
      entries.push({ put: true, key, value: batch.subarray(valueAt, valueAt + valueLength) });
      at = valueAt + valueLength;
    } else {
      entries.push({ put: false, key });
    }
  }
  return entries;
}

/** Object store number → name, from the store metadata that a batch writes. */
function storeNames(batch: Buffer, names: Map<number, string>): void {
  for (const entry of batchEntries(batch)) {
    const kind = keyKind(entry.key);
    if (entry.put && entry.value && kind.kind === 'store metadata' && kind.field === 0) names.set(kind.store, Buffer.from(entry.value).swap16().toString('utf16le'));
  }
}

function describe(file: string, at: number, batch: Buffer, names: Map<number, string>): LogWrite {
  const records: string[] = [];
  let scopesOnly = true;
  let staleIndexOnly = true;
  for (const entry of batchEntries(batch)) {
    const kind = keyKind(entry.key);
    if (kind.kind !== 'undo log') scopesOnly = false;
    if (kind.kind !== 'undo log' && (entry.put || kind.kind !== 'index')) staleIndexOnly = false;
    if (kind.kind === 'record') records.push(`${entry.put ? 'put' : 'delete'} ${names.get(kind.store) ?? kind.store}`);
  }
  return { file, at, records, scopesOnly, staleIndexOnly: staleIndexOnly && !scopesOnly, text: batch.toString('latin1') };
}

/** A posting's kind from the texts it wrote: its movements name the sale, an edit's say "modifiée". */
function postingKind(text: string): string {
  if (text.includes('Vente modifi\xe9e #')) return 'sale edit';
  if (text.includes('Vente \xe0 dette #')) return 'quick sale on credit';
  if (/Vente #\d/.test(text)) return 'quick sale';
  return 'other';
}

/**
 * The log writes of the store's data in the events, grouped into transactions: each group ends
 * with a sync of a log. `initial`: the store's files before the events (a log the engine goes on
 * appending to is read from its end).
 */
export function transactionWrites(initial: Map<string, Buffer>, events: FileEvent[]): TransactionWrites[] {
  const logs = new Map<string, LogReader>();
  const names = new Map<number, string>();
  const reader = (file: string) => {
    let found = logs.get(file);
    if (!found) {
      const bytes = initial.get(file) ?? Buffer.alloc(0);
      found = { bytes, at: 0, fragments: [] };
      // What the log held before holds no write of the run, but it may name the object stores.
      for (const batch of logRecordsFrom(found)) storeNames(batch, names);
      logs.set(file, found);
    }
    return found;
  };
  const transactions: TransactionWrites[] = [];
  let pending: LogWrite[] = [];
  for (const event of events) {
    if (event.kind === 'write' && event.file.endsWith('.log')) {
      const log = reader(event.file);
      const end = event.offset + event.data.length;
      const bytes = Buffer.alloc(Math.max(log.bytes.length, end));
      log.bytes.copy(bytes);
      event.data.copy(bytes, event.offset);
      log.bytes = bytes;
      for (const batch of logRecordsFrom(log)) {
        storeNames(batch, names);
        const write = describe(path.basename(event.file), event.at, batch, names);
        if (!write.scopesOnly) pending.push(write);
      }
    } else if (event.kind === 'truncate' && event.file.endsWith('.log')) {
      logs.delete(event.file);
    } else if (event.kind === 'sync' && event.file.endsWith('.log') && pending.length > 0) {
      transactions.push({ kind: postingKind(pending.map((write) => write.text).join('')), writes: pending });
      pending = [];
    }
  }
  return transactions;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const span = (values: number[]) => `${Math.min(...values)} to ${Math.max(...values)} (median ${median(values)})`;

/**
 * Figures per kind of posting: log writes per transaction against the records it put or deleted,
 * and one transaction write by write ("entries": a record's index entries and key numbers; "stale
 * index entry": one that an index read met and dropped).
 */
export function logWriteFigures(transactions: TransactionWrites[]): string[] {
  const lines: string[] = [];
  const kinds = [...new Set(transactions.map((transaction) => transaction.kind))].sort();
  for (const kind of kinds) {
    const of = transactions.filter((transaction) => transaction.kind === kind);
    const writes = of.flatMap((transaction) => transaction.writes);
    const records = of.map((transaction) => transaction.writes.reduce((sum, write) => sum + write.records.length, 0));
    const split = of.filter((transaction) => new Set(transaction.writes.map((write) => write.file)).size > 1).length;
    // Two log writes per record put, one per record deleted and one per stale index entry dropped, whatever the reads between them.
    const byRecords = of.filter((transaction) => {
      const all = transaction.writes.flatMap((write) => write.records);
      const puts = all.filter((record) => record.startsWith('put')).length;
      return transaction.writes.length === 2 * puts + (all.length - puts) + transaction.writes.filter((write) => write.staleIndexOnly).length;
    }).length;
    const stale = writes.filter((write) => write.staleIndexOnly).length;
    lines.push(
      `log writes: ${kind}: ${of.length} transactions, ${span(of.map((transaction) => transaction.writes.length))} log writes each ` +
        `for ${span(records)} records put or deleted; ${writes.filter((write) => write.records.length > 1).length} of the ${writes.length} log writes held more than one record; ` +
        `${stale} only dropped stale index entries; ${byRecords} transactions wrote exactly two log writes per record put, one per record deleted and one per stale index entry; ${split} spread over two logs`,
    );
  }
  for (const kind of kinds.filter((name) => name !== 'other')) {
    const found = transactions.find((transaction) => transaction.kind === kind && transaction.writes.length > 2);
    if (found) lines.push(`log writes: one ${kind}: ${found.writes.map((write) => write.records.join(' + ') || (write.staleIndexOnly ? 'stale index entry' : 'entries')).join(' | ')} (synced)`);
  }
  return lines;
}
