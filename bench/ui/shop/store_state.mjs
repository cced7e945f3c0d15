// What a web engine's record store (LevelDB, one folder per origin under IndexedDB/) holds on
// disk: its write-ahead log, its MANIFEST and its table files per level, and what the store's
// own LOG says it did at its last open (log recovered, tables written, compactions). Read
// before and after a start, it shows what the engine's opening of a store costs.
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

/** The files of each level in the version the MANIFEST ends with. */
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
        skip(edit, at);
        skip(edit, at);
        levels[level].set(number, size);
      } else break;
    }
  }
  return { edits, levels: levels.map((files) => ({ files: files.size, bytes: [...files.values()].reduce((a, b) => a + b, 0) })) };
}

/** The store folder's state: files, log sizes, tables per level and the compactions owed. */
export function storeState(folder) {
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
  };
}

/** What the store's own LOG says about its last open: recoveries, tables written, compactions. */
export function lastOpen(folder) {
  const file = path.join(folder, 'LOG');
  if (!existsSync(file)) return [];
  const lines = readFileSync(file, 'utf8').split('\n').filter(Boolean);
  const interesting = /Reusing|Recovering|Level-0 table|Compacting|Compacted|compacted to|Delete type=0|Corruption|error|repair/i;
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
    `compactions owed: ${state.owed.length ? state.owed.join('; ') : 'none'}`;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2];
  console.log(describe(storeState(folder)));
  for (const line of lastOpen(folder)) console.log(`  ${line}`);
}
