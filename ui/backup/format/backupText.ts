// The backup file's text, written in pieces. A five-year shop's file is longer than the longest
// string the engine can make, so the text is never made whole: the file, its tables and each
// table's list are written member by member, the records about a MiB of text at a time, and the text
// leaves as UTF-8 pieces of a few MiB. Their concatenation is, byte for byte, the UTF-8 of
// JSON.stringify(value, null, 2): two spaces a level, dates as their ISO texts, not-a-number as
// null, absent fields left out, non-ASCII characters as themselves, no final line break. Records
// are gathered by the length of their text, never by their number, and a value too long to be
// one text (a record of a few hundred MB, a long note full of escapes) is written member by
// member, a long text in slices: whatever the store holds can be written.

/** Characters of text in each piece: a few MiB once encoded. */
export const PIECE_CHARS = 4 << 20;
/** Text of records gathered before it leaves: long enough to cost little, short enough to stay small. */
const GROUP_CHARS = 1 << 20;
/** Characters of a long text escaped at once. */
const TEXT_SLICE_CHARS = 1 << 18;
/** The file (0), its tables (1) and each table's list (2) are written member by member. */
const DEEPEST_WRITTEN_BY_MEMBER = 2;

type Container = Record<string, unknown> | unknown[];

const isHighSurrogate = (code: number) => code >= 0xd800 && code <= 0xdbff;
const isLowSurrogate = (code: number) => code >= 0xdc00 && code <= 0xdfff;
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

const TOO_LONG = Symbol('too long');

/** JSON.stringify(value, null, 2), or TOO_LONG when its text would be longer than the engine's longest string. */
function wholeText(value: unknown): string | undefined | typeof TOO_LONG {
  try {
    return JSON.stringify(value, null, 2) as string | undefined;
  } catch (error) {
    // Only the length fails with a RangeError here; a cycle or a big integer is a TypeError.
    if (error instanceof RangeError) return TOO_LONG;
    throw error;
  }
}

function* listText(list: unknown[], depth: number): Generator<string> {
  if (list.length === 0) {
    yield '[]';
    return;
  }
  yield '[';
  const inner = `\n${pad(depth + 1)}`;
  let group: string[] = [];
  let chars = 0;
  let first = true;
  // "[\n  a,\n  b\n]" without its brackets is "\n  a,\n  b": the elements at one level in.
  const gathered = () => {
    const text = (first ? '' : ',') + indented(`\n${group.join(',\n')}`, depth + 1);
    first = false;
    group = [];
    chars = 0;
    return text;
  };
  for (const element of list) {
    const text = wholeText(element);
    if (text === TOO_LONG) {
      if (group.length > 0) yield gathered();
      yield `${first ? '' : ','}${inner}`;
      first = false;
      yield* longValueText(element, depth + 1);
      continue;
    }
    // In a list, what has no text (undefined, a function) is written as null.
    group.push(text ?? 'null');
    chars += (text ?? 'null').length;
    if (chars >= GROUP_CHARS) yield gathered();
  }
  if (group.length > 0) yield gathered();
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
      const text = wholeText(value);
      // Functions, symbols and undefined have no text: JSON.stringify leaves such members out.
      if (text === undefined) continue;
      if (text === TOO_LONG) {
        yield head;
        yield* longValueText(value, depth + 1);
      } else {
        yield head + indented(text, depth + 1);
      }
    }
    members += 1;
  }
  yield members === 0 ? '{}' : `\n${pad(depth)}}`;
}

function containerText(value: Container, depth: number): Generator<string> {
  return Array.isArray(value) ? listText(value, depth) : objectText(value, depth);
}

/** What JSON.stringify writes in place of a value: its toJSON's result, a boxed value's own. */
function jsonValueOf(value: unknown): unknown {
  if (typeof value !== 'object' || value === null) return value;
  const toJSON = (value as { toJSON?: unknown }).toJSON;
  if (typeof toJSON === 'function') return jsonValueOf((toJSON as (key: string) => unknown).call(value, ''));
  if (value instanceof Number) return Number(value);
  if (value instanceof String) return String(value);
  if (value instanceof Boolean) return value.valueOf();
  return value;
}

/** A text in slices, each escaped by JSON.stringify; a cut never parts the two halves of a character. */
function* longStringText(text: string): Generator<string> {
  yield '"';
  for (let at = 0; at < text.length; ) {
    let end = Math.min(text.length, at + TEXT_SLICE_CHARS);
    if (end < text.length && isHighSurrogate(text.charCodeAt(end - 1)) && isLowSurrogate(text.charCodeAt(end))) end -= 1;
    yield (JSON.stringify(text.slice(at, end)) as string).slice(1, -1);
    at = end;
  }
  yield '"';
}

/** A value whose text is longer than one string can be: written member by member, a text in slices. */
function* longValueText(value: unknown, depth: number): Generator<string> {
  const own = jsonValueOf(value);
  if (typeof own === 'string') yield* longStringText(own);
  else if (typeof own === 'object' && own !== null) yield* containerText(own as Container, depth);
  else yield JSON.stringify(own) ?? 'null';
}


/** The text of JSON.stringify(value, null, 2), in parts. */
function* textParts(value: unknown): Generator<string> {
  if (writtenByMember(value)) {
    yield* containerText(value, 0);
    return;
  }
  const text = wholeText(value);
  if (text === TOO_LONG) yield* longValueText(value, 0);
  else if (text !== undefined) yield text;
}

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
