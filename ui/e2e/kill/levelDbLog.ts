// Where the web engine keeps the shop's records in a shell profile, and what a kill left at the
// end of its write-ahead log. The log is a run of 32 KiB blocks holding records of a 7-byte
// header (checksum, length, type) and a payload; a record longer than a block's rest goes in
// fragments (first, middle…, last). The engine writes a header and its payload as two writes.
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';

const BLOCK = 32 * 1024;
const HEADER = 7;
const FULL = 1;
const FIRST = 2;
const MIDDLE = 3;
const LAST = 4;

/** The shop's IndexedDB folder (a LevelDB database) in the profile of a shell started with `home`. */
export function shopStoreFolder(home: string): string {
  return path.join(home, '.local/share/com.tarkelo.velorane/EBWebView/IndexedDB/velorane_localhost_0.indexeddb.leveldb');
}

/** The log that the engine appends to: the highest-numbered one. */
export function activeLog(folder: string): string | undefined {
  const logs = readdirSync(folder).filter((name) => /^\d+\.log$/.test(name)).sort();
  return logs.length ? path.join(folder, logs[logs.length - 1]) : undefined;
}

export interface LogTail {
  /**
   * "whole": ends after a whole record; "torn": ends inside one; "damaged": a record before the
   * end fails its checksum or its framing (the engine deletes such a store when it opens it).
   */
  end: 'whole' | 'torn' | 'damaged';
  /** Bytes after the last whole record. */
  tornBytes: number;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, index) => {
  let crc = index;
  for (let bit = 0; bit < 8; bit += 1) crc = crc & 1 ? (crc >>> 1) ^ 0x82f63b78 : crc >>> 1;
  return crc >>> 0;
});

/** The masked CRC-32C of a record's type byte and payload, as its header holds it. */
function recordChecksum(bytes: Uint8Array, typeAt: number, length: number): number {
  let crc = 0xffffffff;
  for (let at = typeAt; at < typeAt + 1 + length; at += 1) crc = CRC_TABLE[(crc ^ bytes[at]) & 0xff] ^ (crc >>> 8);
  crc = (crc ^ 0xffffffff) >>> 0;
  return (((crc >>> 15) | (crc << 17)) + 0xa282ead8) >>> 0;
}

/** How a log ends, read as the engine reads it (the edge cases of its reader left out). */
export function logTail(bytes: Uint8Array): LogTail {
  let offset = 0;
  let wholeEnd = 0;
  let fragmented = false;
  for (;;) {
    const left = BLOCK - (offset % BLOCK);
    if (left < HEADER) {
      // The block's trailer, zeros: the next record starts in the next block.
      if (offset + left >= bytes.length) break;
      offset += left;
      continue;
    }
    if (offset === bytes.length) break;
    if (bytes.length - offset < HEADER) return { end: 'torn', tornBytes: bytes.length - wholeEnd };
    const length = bytes[offset + 4] | (bytes[offset + 5] << 8);
    const type = bytes[offset + 6];
    if (offset + HEADER + length > bytes.length) return { end: 'torn', tornBytes: bytes.length - wholeEnd };
    if (type === 0 && length === 0) {
      // Zeros where a record should start: the engine skips the rest of the block.
      if (fragmented) return { end: 'damaged', tornBytes: 0 };
      if (offset + left >= bytes.length) return { end: 'torn', tornBytes: bytes.length - wholeEnd };
      offset += left;
      continue;
    }
    const stored = (bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) | (bytes[offset + 3] << 24)) >>> 0;
    if (recordChecksum(bytes, offset + 6, length) !== stored) return { end: 'damaged', tornBytes: 0 };
    offset += HEADER + length;
    if (type === FULL || type === LAST) {
      fragmented = false;
      wholeEnd = offset;
    } else if (type === FIRST || type === MIDDLE) {
      fragmented = true;
    } else {
      return { end: 'damaged', tornBytes: 0 };
    }
  }
  return fragmented ? { end: 'torn', tornBytes: bytes.length - wholeEnd } : { end: 'whole', tornBytes: 0 };
}

/** The tail of a store's active log, or undefined when the store has none yet. */
export function storeLogTail(folder: string): LogTail | undefined {
  let log: string | undefined;
  try {
    log = activeLog(folder);
  } catch {
    return undefined;
  }
  return log === undefined ? undefined : logTail(readFileSync(log));
}

/** A log read as it grows: its bytes so far, where the next record starts, a record's fragments so far. */
export interface LogReader {
  bytes: Buffer;
  at: number;
  fragments: Buffer[];
}

/** The payloads of the whole records that the log's bytes hold past `reader.at`; moves it on. */
export function logRecordsFrom(reader: LogReader): Buffer[] {
  const records: Buffer[] = [];
  const { bytes } = reader;
  for (;;) {
    const left = BLOCK - (reader.at % BLOCK);
    if (left < HEADER) {
      if (reader.at + left > bytes.length) break;
      reader.at += left;
      continue;
    }
    if (bytes.length - reader.at < HEADER) break;
    const length = bytes[reader.at + 4] | (bytes[reader.at + 5] << 8);
    const type = bytes[reader.at + 6];
    if (type === 0 || reader.at + HEADER + length > bytes.length) break;
    const payload = bytes.subarray(reader.at + HEADER, reader.at + HEADER + length);
    reader.at += HEADER + length;
    if (type === FULL) {
      records.push(Buffer.from(payload));
    } else if (type === FIRST) {
      reader.fragments = [Buffer.from(payload)];
    } else if (type === MIDDLE) {
      reader.fragments.push(Buffer.from(payload));
    } else if (type === LAST) {
      records.push(Buffer.concat([...reader.fragments, payload]));
      reader.fragments = [];
    }
  }
  return records;
}

/** Where each whole record of a log starts (its first fragment's header) and ends, in order. */
export function logRecordSpans(bytes: Uint8Array): { start: number; end: number; blocks: number }[] {
  const spans: { start: number; end: number; blocks: number }[] = [];
  let offset = 0;
  let start = -1;
  for (;;) {
    const left = BLOCK - (offset % BLOCK);
    if (left < HEADER) {
      offset += left;
      continue;
    }
    if (bytes.length - offset < HEADER) break;
    const length = bytes[offset + 4] | (bytes[offset + 5] << 8);
    const type = bytes[offset + 6];
    if (type === 0 || offset + HEADER + length > bytes.length) break;
    if (type === FULL || type === FIRST) start = offset;
    offset += HEADER + length;
    if (type === FULL || type === LAST) {
      spans.push({ start, end: offset, blocks: Math.floor((offset - 1) / BLOCK) - Math.floor(start / BLOCK) + 1 });
    }
  }
  return spans;
}
