// What a web engine's record store (LevelDB, one folder per origin under IndexedDB/) holds on
// disk: its write-ahead log, its MANIFEST and its table files per level, and what the store's
// own LOG says it did at its last open (log recovered, tables written, compactions), and how
// many records of its transactions' write scopes the tables hold: the engine's open walks past
// every one of them, deleted ones included, before it answers the page. Read before and after
// a start, it shows what the engine's opening of a store costs.
//   node bench/ui/shop/store_state.mjs <store folder>
import { existsSync, readFileSync, readdirSync, statSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const BLOCK = 32 * 1024;
const HEADER = 7;
// LevelDB's own thresholds: four files at level 0 start a compaction, eight slow each write
// down, twelve stop writes until a compaction is done; level n > 0 holds 10^n MB.
const L0_COMPACTION = 4;
const L0_SLOWDOWN = 8;
const L0_STOP = 12;
const levelLimit = (level) => 10 * 2 ** 20 * 10 ** (level - 1);

/** The payloads of a LevelDB log file (write-ahead log or MANIFEST), fragments joined. */
function* records(bytes) {
  let pending = [];
  for (let offset = 0; offset + HEADER <= bytes.length; ) {
    const blockRest = BLOCK - (offset % BLOCK);
    if (blockRest < HEADER) { offset += blockRest; continue; }
    const length = bytes.readUInt16LE(offset + 4);
    const type = bytes[offset + 6];
    if (type === 0 && length === 0) { offset += blockRest; continue; }
    const payload = bytes.subarray(offset + HEADER, offset + HEADER + length);
    offset += HEADER + length;
    if (type === 1) yield payload;
    else if (type === 2) pending = [payload];
    else if (type === 3) pending.push(payload);
    else if (type === 4) { pending.push(payload); yield Buffer.concat(pending); pending = []; }
  }
}

/** Skips a length-prefixed slice (a key, a name). */
function skip(bytes, at) {
  const length = varint(bytes, at);
  at.i += length;
}

function slice(bytes, at) {
  const length = varint(bytes, at);
  at.i += length;
  return bytes.subarray(at.i - length, at.i);
}

function varint(bytes, at) {
  let value = 0;
  let shift = 0;
  for (;;) {
    const byte = bytes[at.i++];
    value += (byte & 0x7f) * 2 ** shift;
    if (byte < 0x80) return value;
    shift += 7;
  }
}

/** The files of each level in the version the MANIFEST ends with, with their key ranges. */
export function manifestLevels(file) {
  const levels = Array.from({ length: 7 }, () => new Map());
  let edits = 0;
  for (const edit of records(readFileSync(file))) {
    edits += 1;
    const at = { i: 0 };
    while (at.i < edit.length) {
      const tag = varint(edit, at);
      if (tag === 1) skip(edit, at); // comparator name
      else if (tag === 2 || tag === 3 || tag === 4 || tag === 9) varint(edit, at);
      else if (tag === 5) { varint(edit, at); skip(edit, at); } // compaction pointer
      else if (tag === 6) { const level = varint(edit, at); levels[level].delete(varint(edit, at)); }
      else if (tag === 7) {
        const level = varint(edit, at);
        const number = varint(edit, at);
        const size = varint(edit, at);
        const smallest = slice(edit, at);
        const largest = slice(edit, at);
        levels[level].set(number, { size, smallest, largest });
      } else break;
    }
  }
  return {
    edits,
    levels: levels.map((files) => ({ files: files.size, bytes: [...files.values()].reduce((sum, file) => sum + file.size, 0) })),
    tables: levels.flatMap((files, level) => [...files].map(([number, file]) => ({ number, level, ...file }))),
  };
}

// The engine's IndexedDB keys start with a prefix of three ids (database, object store, index),
// their byte counts in the first byte. Database 0 holds the engine's own records; among them,
// under the type byte 50, the records of its transactions' write scopes (scope metadata, undo
// logs, clean-up tasks), written and deleted again by every transaction that spills to disk.
const SCOPES_TYPE = 50;

/** Where a user key of the engine's IndexedDB store belongs. */
export function keyRegion(key) {
  if (key.length < 4) return 'other';
  const first = key[0];
  let at = 1;
  const id = (bytes) => {
    let value = 0;
    for (let k = 0; k < bytes; k += 1) value += key[at + k] * 2 ** (8 * k);
    at += bytes;
    return value;
  };
  const database = id((first >> 5) + 1);
  const store = id(((first >> 2) & 7) + 1);
  const index = id((first & 3) + 1);
  if (database === 0) return key[at] === SCOPES_TYPE ? 'scopes' : 'engine';
  if (store === 0) return 'metadata';
  return index === 1 ? 'records' : index === 2 || index === 3 ? 'record entries' : 'indexes';
}

/** Snappy's raw format, as LevelDB compresses its blocks. */
function unsnappy(source) {
  const at = { i: 0 };
  const output = Buffer.allocUnsafe(varint(source, at));
  let o = 0;
  while (at.i < source.length) {
    const tag = source[at.i++];
    if ((tag & 3) === 0) {
      let length = tag >> 2;
      if (length >= 60) {
        const bytes = length - 59;
        length = 0;
        for (let k = 0; k < bytes; k += 1) length += source[at.i + k] * 2 ** (8 * k);
        at.i += bytes;
      }
      length += 1;
      source.copy(output, o, at.i, at.i + length);
      at.i += length;
      o += length;
      continue;
    }
    let length;
    let offset;
    if ((tag & 3) === 1) {
      length = ((tag >> 2) & 7) + 4;
      offset = ((tag >> 5) << 8) | source[at.i++];
    } else if ((tag & 3) === 2) {
      length = (tag >> 2) + 1;
      offset = source.readUInt16LE(at.i);
      at.i += 2;
    } else {
      length = (tag >> 2) + 1;
      offset = source.readUInt32LE(at.i);
      at.i += 4;
    }
    // A copy may overlap what it writes: byte by byte.
    for (let k = 0; k < length; k += 1) output[o + k] = output[o - offset + k];
    o += length;
  }
  return output;
}

/** The block a handle (offset and size, as varints at `at` in `handle`) points to, uncompressed. */
function readBlock(file, handle, at = { i: 0 }) {
  const offset = varint(handle, at);
  const size = varint(handle, at);
  const contents = file.subarray(offset, offset + size);
  return file[offset + size] === 1 ? unsnappy(contents) : contents;
}

/** The entries of a block: [key, value] pairs, keys rebuilt from their shared prefixes. */
function* blockEntries(block) {
  const restarts = block.readUInt32LE(block.length - 4);
  const end = block.length - 4 - 4 * restarts;
  let key = Buffer.alloc(0);
  for (const at = { i: 0 }; at.i < end; ) {
    const shared = varint(block, at);
    const unshared = varint(block, at);
    const valueLength = varint(block, at);
    key = Buffer.concat([key.subarray(0, shared), block.subarray(at.i, at.i + unshared)]);
    at.i += unshared;
    yield [key, block.subarray(at.i, at.i + valueLength)];
    at.i += valueLength;
  }
}

/** Counts a table file's entries by key region: live values and deletion markers. */
export function tableEntries(path) {
  const file = readFileSync(path);
  const footer = file.subarray(file.length - 48);
  const at = { i: 0 };
  varint(footer, at);
  varint(footer, at); // the meta index block
  const index = readBlock(file, footer, at);
  const counts = {};
  for (const [, handle] of blockEntries(index)) {
    for (const [key] of blockEntries(readBlock(file, handle))) {
      const region = keyRegion(key.subarray(0, key.length - 8));
      const count = (counts[region] ??= { live: 0, deleted: 0 });
      if (key[key.length - 8] === 0) count.deleted += 1;
      else count.live += 1;
    }
  }
  return counts;
}

const userKey = (internalKey) => internalKey.subarray(0, internalKey.length - 8);

/**
 * The scope records in the tables: the engine walks past every one of them, live or deleted,
 * each time it opens the store, before it answers the page. Reads every table that starts
 * among the engine's own records (a few seconds at five years).
 */
export function scopeRecords(folder, tables) {
  const found = { tables: 0, bytes: 0, live: 0, deleted: 0 };
  for (const table of tables) {
    if (!['engine', 'scopes'].includes(keyRegion(userKey(table.smallest)))) continue;
    const name = ['ldb', 'sst'].map((extension) => path.join(folder, `${String(table.number).padStart(6, '0')}.${extension}`)).find(existsSync);
    const counts = name ? tableEntries(name).scopes : undefined;
    if (!counts) continue;
    found.tables += 1;
    found.bytes += table.size;
    found.live += counts.live;
    found.deleted += counts.deleted;
  }
  return found;
}

/**
 * The store folder's state: files, log sizes, tables per level and the compactions owed; with
 * `scopes`, the engine's scope records in the tables too.
 */
export function storeState(folder, { scopes = false } = {}) {
  const names = readdirSync(folder);
  const size = (name) => statSync(path.join(folder, name)).size;
  const current = existsSync(path.join(folder, 'CURRENT')) ? readFileSync(path.join(folder, 'CURRENT'), 'utf8').trim() : '';
  const manifest = current && existsSync(path.join(folder, current)) ? manifestLevels(path.join(folder, current)) : undefined;
  const logs = names.filter((name) => name.endsWith('.log')).map((name) => ({ name, bytes: size(name) }));
  const tables = names.filter((name) => name.endsWith('.ldb') || name.endsWith('.sst'));
  const levels = manifest?.levels ?? [];
  const owed = [];
  if (levels[0]?.files >= L0_COMPACTION) owed.push(`level 0: ${levels[0].files} files (compaction from ${L0_COMPACTION}, writes slowed from ${L0_SLOWDOWN}, stopped from ${L0_STOP})`);
  for (let level = 1; level < levels.length; level += 1) {
    if (levels[level].bytes > levelLimit(level)) owed.push(`level ${level}: ${(levels[level].bytes / 2 ** 20).toFixed(1)} MiB over ${(levelLimit(level) / 2 ** 20).toFixed(0)} MiB`);
  }
  return {
    logs,
    manifest: current ? { name: current, bytes: size(current), edits: manifest?.edits } : undefined,
    tables: { files: tables.length, bytes: tables.reduce((sum, name) => sum + size(name), 0) },
    levels: levels.map((level) => `${level.files}/${(level.bytes / 2 ** 20).toFixed(1)}M`).join(' '),
    owed,
    scopes: scopes && manifest ? scopeRecords(folder, manifest.tables) : undefined,
  };
}

/** What the store's own LOG says about its last open: recoveries, tables written, compactions. */
export function lastOpen(folder) {
  const file = path.join(folder, 'LOG');
  if (!existsSync(file)) return [];
  const lines = readFileSync(file, 'utf8').split('\n').filter(Boolean);
  const interesting = /Reusing|Recovering|Level-0 table|Compacting|Compacted|compacted to|Manual compaction|Delete type=0|Corruption|error|repair/i;
  return lines.filter((line) => interesting.test(line));
}

/** When a line of the LOG was written (its clock is local time, to the millisecond); NaN for none. */
export function logTime(line) {
  const match = /^(\d{4})\/(\d\d)\/(\d\d)-(\d\d):(\d\d):(\d\d)\.(\d{3})/.exec(line);
  return match ? new Date(+match[1], match[2] - 1, +match[3], +match[4], +match[5], +match[6], +match[7]).getTime() : NaN;
}

export function describe(state) {
  const logs = state.logs.map((log) => `${log.name} ${(log.bytes / 2 ** 20).toFixed(2)} MiB`).join(', ') || 'none';
  return `log ${logs}; ${state.manifest?.name ?? 'no MANIFEST'} ${((state.manifest?.bytes ?? 0) / 1024).toFixed(0)} KiB (${state.manifest?.edits} edits); ` +
    `${state.tables.files} tables ${(state.tables.bytes / 2 ** 20).toFixed(1)} MiB; files/size per level ${state.levels}; ` +
    `compactions owed: ${state.owed.length ? state.owed.join('; ') : 'none'}` +
    (state.scopes ? `; scope records walked at each open: ${state.scopes.deleted.toLocaleString('en')} deleted, ${state.scopes.live.toLocaleString('en')} live, ` +
      `in ${state.scopes.tables} tables of ${(state.scopes.bytes / 2 ** 20).toFixed(1)} MiB` : '');
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2];
  console.log(describe(storeState(folder, { scopes: true })));
  for (const line of lastOpen(folder)) console.log(`  ${line}`);
}
