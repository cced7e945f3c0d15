// The backup file's text, written in pieces. A five-year shop's file is longer than the longest
// string the engine can make, so the text is never made whole: the file, its tables and each
// table's list are written member by member, the records a few hundred at a time, and the text
// leaves as UTF-8 pieces of a few MiB. Their concatenation is, byte for byte, the UTF-8 of
// JSON.stringify(value, null, 2): two spaces a level, dates as their ISO texts, not-a-number as
// null, absent fields left out, non-ASCII characters as themselves, no final line break.

/** Characters of text in each piece: a few MiB once encoded. */
export const PIECE_CHARS = 4 << 20;
/** Records written by one JSON.stringify: long enough to cost little, short enough to stay small. */
const RECORDS_AT_ONCE = 500;
/** The file (0), its tables (1) and each table's list (2) are written member by member. */
const DEEPEST_WRITTEN_BY_MEMBER = 2;

type Container = Record<string, unknown> | unknown[];

const pad = (depth: number) => '  '.repeat(depth);

/** Lines after the first of a value's own text, moved in to where it stands. */
const indented = (text: string, depth: number) => (depth === 0 ? text : text.replace(/\n/g, `\n${pad(depth)}`));

/**
 * An object or a list that JSON.stringify writes member by member. A value with its own toJSON,
 * or a boxed number, text or boolean, is written as JSON.stringify writes it, in one go.
 */
function writtenByMember(value: unknown): value is Container {
  if (typeof value !== 'object' || value === null) return false;
  if (typeof (value as { toJSON?: unknown }).toJSON === 'function') return false;
  const tag = Object.prototype.toString.call(value);
  return tag !== '[object Number]' && tag !== '[object String]' && tag !== '[object Boolean]' && tag !== '[object BigInt]';
}

function* listText(list: unknown[], depth: number): Generator<string> {
  if (list.length === 0) {
    yield '[]';
    return;
  }
  yield '[';
  for (let start = 0; start < list.length; start += RECORDS_AT_ONCE) {
    // "[\n  a,\n  b\n]" without its brackets is "\n  a,\n  b": the records at one level in.
    const text = JSON.stringify(list.slice(start, start + RECORDS_AT_ONCE), null, 2);
    yield (start === 0 ? '' : ',') + indented(text.slice(1, -2), depth);
  }
  yield `\n${pad(depth)}]`;
}

function* objectText(record: Record<string, unknown>, depth: number): Generator<string> {
  const inner = `\n${pad(depth + 1)}`;
  let members = 0;
  for (const key of Object.keys(record)) {
    const value = record[key];
    const head = `${members === 0 ? '{' : ','}${inner}${JSON.stringify(key)}: `;
    if (depth < DEEPEST_WRITTEN_BY_MEMBER && writtenByMember(value)) {
      yield head;
      yield* containerText(value, depth + 1);
    } else {
      const text = JSON.stringify(value, null, 2) as string | undefined;
      // Functions, symbols and undefined have no text: JSON.stringify leaves such members out.
      if (text === undefined) continue;
      yield head + indented(text, depth + 1);
    }
    members += 1;
  }
  yield members === 0 ? '{}' : `\n${pad(depth)}}`;
}

function containerText(value: Container, depth: number): Generator<string> {
  return Array.isArray(value) ? listText(value, depth) : objectText(value, depth);
}

/** The text of JSON.stringify(value, null, 2), in parts. */
function* textParts(value: unknown): Generator<string> {
  if (writtenByMember(value)) {
    yield* containerText(value, 0);
    return;
  }
  const text = JSON.stringify(value, null, 2) as string | undefined;
  if (text !== undefined) yield text;
}

const isHighSurrogate = (code: number) => code >= 0xd800 && code <= 0xdbff;

/**
 * Text parts as UTF-8 pieces of about `pieceChars` characters each. A cut never falls between
 * the two halves of a character outside the Basic Multilingual Plane (JSON.stringify leaves no
 * lone half: it writes those as escapes), so every piece encodes exactly its share of the text.
 */
function* utf8Pieces(parts: Iterable<string>, pieceChars: number): Generator<Uint8Array<ArrayBuffer>> {
  const encoder = new TextEncoder();
  let pending: string[] = [];
  let chars = 0;
  let yielded = false;
  for (let part of parts) {
    while (chars + part.length >= pieceChars) {
      let cut = pieceChars - chars;
      if (isHighSurrogate(part.charCodeAt(cut - 1))) cut += cut > 1 ? -1 : 1;
      pending.push(part.slice(0, cut));
      yield encoder.encode(pending.join(''));
      yielded = true;
      pending = [];
      chars = 0;
      part = part.slice(cut);
    }
    if (part !== '') {
      pending.push(part);
      chars += part.length;
    }
  }
  if (chars > 0 || !yielded) yield encoder.encode(pending.join(''));
}

/**
 * The backup file's bytes in pieces, made as they are asked for: the UTF-8 of
 * JSON.stringify(file, null, 2). A value that JSON.stringify refuses (a cycle, a big integer)
 * throws when the writing reaches it.
 */
export function backupFilePieces(file: unknown, pieceChars = PIECE_CHARS): Generator<Uint8Array<ArrayBuffer>> {
  return utf8Pieces(textParts(file), Math.max(2, pieceChars));
}
