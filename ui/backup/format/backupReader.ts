// Reads a backup file from its bytes, piece by piece, into the value JSON.parse would give for
// its whole text, without ever making that text: a five-year shop's file is longer than the
// longest string the engine can make. The bytes are decoded as UTF-8 as they come (a leading
// byte-order mark is dropped, a malformed sequence becomes U+FFFD), a little over 100 KiB at a
// time. Objects and lists are followed here, member by member; the records of a list that end
// in a piece are handed to JSON.parse together, and a value that goes on past the piece is
// followed in turn (a long text is decoded piece by piece), so no text longer than a piece is
// ever made and every character is looked at a bounded number of times, whatever the file
// holds. A text that JSON.parse would refuse is refused, with a SyntaxError.
import { markOwnWords } from '../../store/failures';

const enum Code {
  Tab = 9,
  LineFeed = 10,
  Return = 13,
  Space = 32,
  Quote = 34,
  Comma = 44,
  Colon = 58,
  OpenList = 91,
  Backslash = 92,
  CloseList = 93,
  OpenObject = 123,
  CloseObject = 125,
}

const isSpace = (code: number) => code === Code.Space || code === Code.LineFeed || code === Code.Return || code === Code.Tab;

/**
 * A member as JSON.parse makes it: an own property even for «__proto__» (the one key whose
 * assignment a plain object does not take as a property of its own), a later twin replacing the
 * value where the first one stands.
 */
function defineMember(target: Record<string, unknown>, key: string, value: unknown): void {
  if (key === '__proto__') Object.defineProperty(target, key, { value, writable: true, enumerable: true, configurable: true });
  else target[key] = value;
}

/** A quote after an even run of backslashes after another character: a quote that no backslash escapes. */
const UNESCAPED_QUOTE = /[^\\](?:\\\\)*"/g;

/** Escaped quotes looked at one by one before the rest of a text is searched at once. */
const QUOTES_BY_HAND = 3;

/**
 * Where the text that is open at `from` closes: the first quote after it that follows an even
 * run of backslashes (the run counted back no further than `from`, whose own character is never
 * escaped); -1 when the piece ends first. The first quotes are looked at one by one (the first
 * is most often the end); past a few escaped ones, one native search goes on from the last of
 * them, past every other escaped quote at once. Each character is thus looked at a bounded
 * number of times, however many escaped quotes the text holds.
 */
function closingQuote(text: string, from: number): number {
  let quote = text.indexOf('"', from);
  for (let escaped = 0; quote >= 0; escaped += 1) {
    let run = quote;
    while (run > from && text.charCodeAt(run - 1) === Code.Backslash) run -= 1;
    if ((quote - run) % 2 === 0) return quote;
    if (escaped === QUOTES_BY_HAND) {
      // The escaped quote is no backslash: a run found from there is found from its first backslash.
      UNESCAPED_QUOTE.lastIndex = quote;
      return UNESCAPED_QUOTE.test(text) ? UNESCAPED_QUOTE.lastIndex - 1 : -1;
    }
    quote = text.indexOf('"', quote + 1);
  }
  return -1;
}

/** The longest key whose characters are looked at here before JSON.parse is asked to read it. */
const SHORT_KEY = 64;

/**
 * Whether the short key from `from` to `end` reads as its own characters: it holds no escape and
 * no control character (which JSON.parse refuses). A key read this way spares a call to
 * JSON.parse, which costs more than its few characters. Only keys: the engine copies a key into
 * its own table of names, where a value taken out of the piece would keep the whole piece alive.
 */
function isPlainKey(text: string, from: number, end: number): boolean {
  if (end - from > SHORT_KEY) return false;
  for (let i = from; i < end; i += 1) {
    const code = text.charCodeAt(i);
    if (code < Code.Space || code === Code.Backslash) return false;
  }
  return true;
}

/** Where a number or a word that starts at or before `from` ends; -1 when it goes on past the text. */
function scalarEnd(text: string, from: number): number {
  for (let i = from; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if (isSpace(code) || code === Code.Comma || code === Code.CloseList || code === Code.CloseObject) return i;
  }
  return -1;
}

/**
 * The index just past the end of the value that starts at `from`, when it ends in this text
 * (-1 otherwise); what lies inside is JSON.parse's to check: only brackets and braces are
 * counted between texts, and the texts are passed over at once. When a list or an object does
 * not end, `open` is left with the places of those within it, its own first, that are still open
 * at the end of the text, in order.
 */
function valueEnd(text: string, from: number, open: number[]): number {
  const first = text.charCodeAt(from);
  if (first === Code.Quote) {
    const quote = closingQuote(text, from + 1);
    return quote < 0 ? -1 : quote + 1;
  }
  if (first !== Code.OpenList && first !== Code.OpenObject) return scalarEnd(text, from);
  open.push(from);
  let depth = 1;
  for (let i = from + 1; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if (code === Code.Quote) {
      i = closingQuote(text, i + 1);
      if (i < 0) return -1;
    } else if (code === Code.OpenList || code === Code.OpenObject) {
      depth += 1;
      open.push(i);
    } else if (code === Code.CloseList || code === Code.CloseObject) {
      open.pop();
      if (--depth === 0) return i + 1;
    }
  }
  return -1;
}

/** A key or a value, gathered across pieces. */
interface Capture {
  what: 'key' | 'value';
  /** A number or a word: its text so far. */
  scalar: boolean;
  parts: string[];
  /** A text: what its characters so far read as, and those still to read (an escape the piece cut off). */
  decoded: string;
  pending: string;
  /** Where it starts in the file's text. */
  position: number;
}

interface ObjectFrame {
  kind: 'object';
  target: Record<string, unknown>;
  state: 'first' | 'key' | 'colon' | 'value' | 'next';
  key: string;
}

interface ListFrame {
  kind: 'list';
  target: unknown[];
  state: 'first' | 'value' | 'next';
  /** Records of this piece whose ends are found but not yet handed to JSON.parse: from `runStart` (-1: none) to `runEnd`. */
  runStart: number;
  runEnd: number;
  runRecords: number;
}

type Frame = ObjectFrame | ListFrame;

const startsAValue = (code: number) =>
  code !== Code.Comma && code !== Code.CloseList && code !== Code.CloseObject && code !== Code.Colon;

/**
 * Where a text's characters not yet decoded, from `start` on, can be cut: before an escape that
 * the piece cuts off, else at their end. The characters never start inside an escape, so a run
 * of backslashes counted back from the last one is all there is to look at.
 */
function escapeBoundary(text: string, start: number): number {
  // An escape is at most six characters long: only a backslash among the last six may begin one that is cut off.
  const floor = Math.max(start, text.length - 6);
  let last = text.length - 1;
  while (last >= floor && text.charCodeAt(last) !== Code.Backslash) last -= 1;
  if (last < floor) return text.length;
  let first = last;
  while (first > start && text.charCodeAt(first - 1) === Code.Backslash) first -= 1;
  // An even run ends on the second backslash of «\\».
  if ((last - first) % 2 === 1) return text.length;
  const length = text.charAt(last + 1) === 'u' ? 6 : 2;
  return last + length <= text.length ? text.length : last;
}

/**
 * The reader's state between pieces of text. `push` takes the pieces in order, `finish` gives
 * the value; either throws a SyntaxError at the first thing JSON.parse would refuse.
 */
export class BackupTextReader {
  private state: 'start' | 'whole' | 'frames' | 'after' = 'start';
  /** A text that is not an object is no backup: JSON.parse reads it whole, with its own message. */
  private whole: string[] = [];
  private frames: Frame[] = [];
  private capture: Capture | undefined;
  private result: Record<string, unknown> = {};
  /** Characters read in earlier pieces. */
  private offset = 0;
  /** Whether this piece's records were wagered on (`wager`), once a piece. */
  private wagered = false;
  /**
   * The places of the lists and objects that go on past this piece, noted by the scan of the
   * first record found to do so, and the first of them the reading has not passed yet. A record
   * of a list that starts at one of them is known not to end: followed member by member, a record
   * nested in its own first record costs no new scan to the end of the piece.
   */
  private stillOpen: number[] = [];
  private stillOpenNext = 0;
  /** Where `valueEnd` notes the open places of the record it follows. */
  private openScratch: number[] = [];

  push(text: string): void {
    this.wagered = false;
    this.stillOpen.length = 0;
    this.stillOpenNext = 0;
    if (this.state === 'whole') {
      this.whole.push(text);
    } else {
      this.read(text);
    }
    this.offset += text.length;
  }

  finish(): unknown {
    if (this.state === 'start' || this.state === 'whole') return JSON.parse(this.whole.join('')) as unknown;
    if (this.state === 'frames') throw this.failure('fin du texte inattendue', this.offset);
    return this.result;
  }

  private failure(what: string, position: number): SyntaxError {
    return markOwnWords(new SyntaxError(`Le fichier n’est pas un JSON valide : ${what} à la position ${position}.`));
  }

  private unexpected(text: string, i: number): SyntaxError {
    return this.failure(`« ${text.charAt(i)} » inattendu`, this.offset + i);
  }

  private parsed(text: string, position: number): unknown {
    try {
      return JSON.parse(text) as unknown;
    } catch {
      // The engine's own words for the value are English; the position tells where to look.
      throw this.failure('valeur illisible', position);
    }
  }

  private read(text: string): void {
    const n = text.length;
    let i = 0;
    while (i < n) {
      if (this.capture) {
        i = this.continueCapture(text, i);
      } else if (this.state === 'start') {
        i = this.readStart(text, i);
      } else if (this.state === 'after') {
        if (!isSpace(text.charCodeAt(i))) throw this.unexpected(text, i);
        i += 1;
      } else {
        const frame = this.frames[this.frames.length - 1];
        i = frame.kind === 'list' ? this.readList(frame, text, i) : this.readObject(frame, text, i);
      }
    }
  }

  private readStart(text: string, from: number): number {
    let i = from;
    while (i < text.length && isSpace(text.charCodeAt(i))) i += 1;
    this.whole.push(text.slice(from, i));
    if (i === text.length) return i;
    if (text.charCodeAt(i) !== Code.OpenObject) {
      this.state = 'whole';
      this.whole.push(text.slice(i));
      return text.length;
    }
    this.whole = [];
    this.state = 'frames';
    this.frames.push(this.objectFrame(this.result));
    return i + 1;
  }

  private objectFrame(target: Record<string, unknown>): ObjectFrame {
    return { kind: 'object', target, state: 'first', key: '' };
  }

  /** A value read in place: stored where it belongs in the innermost object or list. */
  private place(value: unknown): void {
    const frame = this.frames[this.frames.length - 1];
    if (frame.kind === 'list') frame.target.push(value);
    else defineMember(frame.target, frame.key, value);
  }

  /**
   * A value that may go on past this piece: an object or a list is followed member by member
   * (the records of its lists again in runs), anything else is gathered until its end.
   */
  private startValue(text: string, i: number): number {
    const code = text.charCodeAt(i);
    if (code === Code.OpenObject) {
      const members: Record<string, unknown> = {};
      this.place(members);
      this.frames.push(this.objectFrame(members));
      return i + 1;
    }
    if (code === Code.OpenList) {
      const rows: unknown[] = [];
      this.place(rows);
      this.frames.push({ kind: 'list', target: rows, state: 'first', runStart: -1, runEnd: -1, runRecords: 0 });
      return i + 1;
    }
    return this.startCapture(text, i, 'value');
  }

  private startCapture(text: string, i: number, what: Capture['what']): number {
    const isText = text.charCodeAt(i) === Code.Quote;
    const end = isText ? closingQuote(text, i + 1) : -1;
    if (end >= 0) {
      const plain = what === 'key' && isPlainKey(text, i + 1, end);
      this.took(what, plain ? text.slice(i + 1, end) : this.parsed(text.slice(i, end + 1), this.offset + i));
      return end + 1;
    }
    this.capture = { what, scalar: !isText, parts: [], decoded: '', pending: '', position: this.offset + i };
    if (!isText) return this.continueCapture(text, i);
    this.textGoesOn(this.capture, text, i + 1);
    return text.length;
  }

  private continueCapture(text: string, from: number): number {
    const capture = this.capture!;
    if (!capture.scalar) return this.continueText(capture, text, from);
    const end = scalarEnd(text, from);
    if (end < 0) {
      capture.parts.push(text.slice(from));
      return text.length;
    }
    capture.parts.push(text.slice(from, end));
    this.captured(capture, this.parsed(capture.parts.join(''), capture.position));
    return end;
  }

  /**
   * A text's characters, read piece by piece: a piece that holds no end of it is decoded at
   * once, so a long text is never gathered whole. What the text holds up to its end is looked at
   * twice, by the search for its end and by JSON.parse, however the file is cut.
   */
  private continueText(capture: Capture, text: string, from: number): number {
    // An escape that the last piece cut off is read with the rest of it, at the start of this one.
    const lead = capture.pending.length;
    const body = lead > 0 ? capture.pending + text.slice(from) : text;
    const start = lead > 0 ? 0 : from;
    const end = closingQuote(body, start);
    if (end < 0) {
      this.textGoesOn(capture, body, start);
      return text.length;
    }
    this.captured(capture, this.longer(capture, this.parsed(`"${body.slice(start, end + 1)}`, capture.position) as string));
    // Only a fault puts the end inside what an earlier piece left, and the reading stops there.
    return Math.max(from, from - start - lead + end + 1);
  }

  /** The characters of a text from `start` to the end of `body`, which holds no end of it, but an escape cut off there. */
  private textGoesOn(capture: Capture, body: string, start: number): void {
    const cut = escapeBoundary(body, start);
    capture.decoded = this.longer(capture, this.parsed(`"${body.slice(start, cut)}"`, capture.position) as string);
    capture.pending = body.slice(cut);
  }

  /** The text read so far, then `more`; a text longer than the engine's longest one is refused. */
  private longer(capture: Capture, more: string): string {
    try {
      return capture.decoded + more;
    } catch (error) {
      if (!(error instanceof RangeError)) throw error;
      throw markOwnWords(
        new RangeError(`Le fichier ne peut pas être lu : le texte à la position ${capture.position} est plus long que le plus long texte que le moteur peut tenir.`),
      );
    }
  }

  private captured(capture: Capture, value: unknown): void {
    this.capture = undefined;
    this.took(capture.what, value);
  }

  /** A key or a value read whole: the key of the member that follows, or the value put in place. */
  private took(what: Capture['what'], value: unknown): void {
    if (what === 'key') {
      const frame = this.frames[this.frames.length - 1] as ObjectFrame;
      frame.key = value as string;
      frame.state = 'colon';
    } else {
      this.place(value);
    }
  }

  /** An object's members, up to the end of the piece or to a value that is an object or a list of its own. */
  private readObject(frame: ObjectFrame, text: string, from: number): number {
    const n = text.length;
    let i = from;
    while (i < n) {
      const code = text.charCodeAt(i);
      if (isSpace(code)) {
        i += 1;
        continue;
      }
      switch (frame.state) {
        case 'first':
        case 'key':
          if (code === Code.CloseObject && frame.state === 'first') return this.close(i);
          if (code !== Code.Quote) throw this.unexpected(text, i);
          i = this.startCapture(text, i, 'key');
          break;
        case 'colon':
          if (code !== Code.Colon) throw this.unexpected(text, i);
          frame.state = 'value';
          i += 1;
          break;
        case 'value':
          if (!startsAValue(code)) throw this.unexpected(text, i);
          frame.state = 'next';
          i = this.startValue(text, i);
          break;
        case 'next':
          if (code === Code.CloseObject) return this.close(i);
          if (code !== Code.Comma) throw this.unexpected(text, i);
          frame.state = 'key';
          i += 1;
          break;
      }
      // A key or a value that goes on past the piece, or a value followed member by member, is read from there.
      if (this.capture || this.frames[this.frames.length - 1] !== frame) return i;
    }
    return n;
  }

  /**
   * A list's records: those that end in this piece handed to JSON.parse in runs, the one that
   * goes on past it followed member by member from its start.
   */
  private readList(frame: ListFrame, text: string, from: number): number {
    const n = text.length;
    let i = from;
    while (i < n) {
      const code = text.charCodeAt(i);
      if (isSpace(code)) {
        i += 1;
      } else if (frame.state === 'next') {
        if (code === Code.Comma) {
          frame.state = 'value';
          i += 1;
        } else if (code === Code.CloseList) {
          this.flushRun(frame, text);
          return this.close(i);
        } else {
          throw this.unexpected(text, i);
        }
      } else if (code === Code.CloseList && frame.state === 'first') {
        return this.close(i);
      } else if (!startsAValue(code)) {
        throw this.unexpected(text, i);
      } else {
        frame.state = 'next';
        if (!this.wagered && frame.runStart < 0) {
          this.wagered = true;
          const end = this.wager(frame, text, i);
          if (end > 0) {
            i = end;
            continue;
          }
        }
        const stop = this.goesOnPastPiece(i) ? -1 : this.recordEnd(text, i);
        if (stop < 0) {
          this.flushRun(frame, text);
          return this.startValue(text, i);
        }
        if (frame.runStart < 0) frame.runStart = i;
        frame.runEnd = stop;
        frame.runRecords += 1;
        i = stop;
      }
    }
    this.flushRun(frame, text);
    return n;
  }

  /**
   * The records of the piece from `from` up to the last comma after a record that looks like
   * one of theirs: JSON.parse reads them at once when that comma stands between two records of
   * the list (a text that is a list once put between brackets ends at no other place), and the
   * scan above then only finds the ends of the records around the piece's edges. A record that
   * starts a line ends on a line of its own, at its own indentation, then the comma: a line break
   * never stands inside a text, so such a place is found at once, past what the records hold.
   * Where the place is not such a comma (inside a text or a record, or a fault), the scan reads
   * the piece. Answers the comma's place, or -1.
   */
  private wager(frame: ListFrame, text: string, from: number): number {
    let indent = from;
    while (indent > 0 && (text.charCodeAt(indent - 1) === Code.Space || text.charCodeAt(indent - 1) === Code.Tab)) indent -= 1;
    const lineStart = indent > 0 && text.charCodeAt(indent - 1) === Code.LineFeed;
    const end = lineStart ? `\n${text.slice(indent, from)}},` : '},';
    const found = text.lastIndexOf(end);
    if (found < from) return -1;
    const comma = found + end.length - 1;
    let records: unknown[];
    try {
      records = JSON.parse(['[', text.slice(from, comma), ']'].join('')) as unknown[];
    } catch {
      return -1;
    }
    for (const record of records) frame.target.push(record);
    return comma;
  }

  /**
   * Where the record at `i` ends in this piece (`valueEnd`), or -1; a list or an object that goes
   * on past the piece leaves the places of those still open within it.
   */
  private recordEnd(text: string, i: number): number {
    const open = this.openScratch;
    open.length = 0;
    const end = valueEnd(text, i, open);
    if (end < 0 && open.length > 0) {
      this.openScratch = this.stillOpen;
      this.stillOpen = open;
      this.stillOpenNext = 0;
    }
    return end;
  }

  /** Whether the record at `i` is one of those known to go on past this piece; `i` only grows within a piece. */
  private goesOnPastPiece(i: number): boolean {
    const open = this.stillOpen;
    while (this.stillOpenNext < open.length && open[this.stillOpenNext] < i) this.stillOpenNext += 1;
    return open[this.stillOpenNext] === i;
  }

  /** Hands the run's records to JSON.parse. */
  private flushRun(frame: ListFrame, text: string): void {
    if (frame.runStart < 0) return;
    const run = text.slice(frame.runStart, frame.runEnd);
    const position = this.offset + frame.runStart;
    if (frame.runRecords === 1) {
      frame.target.push(this.parsed(run, position));
    } else {
      const records = this.parsed(['[', run, ']'].join(''), position) as unknown[];
      for (const record of records) frame.target.push(record);
    }
    frame.runStart = -1;
    frame.runRecords = 0;
  }

  private close(i: number): number {
    this.frames.pop();
    if (this.frames.length === 0) this.state = 'after';
    return i + 1;
  }
}

/**
 * Bytes decoded into one text. JSON.parse puts what it reads from a text of 100 Ki characters
 * or more straight among the long-lived objects (the records stay: copying them out of the young
 * heap would cost more than their reading), and a text of up to 128 KiB is itself made in the
 * young heap, whose memory is used again and again (a longer one gets memory of its own, and
 * the first touch of fresh memory costs more than the parse of what it holds).
 */
const DECODED_BYTES_AT_ONCE = 120 << 10;

/**
 * The value of a file's UTF-8 bytes, read piece by piece. Rejects with a SyntaxError when
 * the text is not JSON, and with the pieces' own failure when they stop coming.
 */
export async function readBackupContent(pieces: AsyncIterable<Uint8Array> | Iterable<Uint8Array>): Promise<unknown> {
  const decoder = new TextDecoder('utf-8');
  const reader = new BackupTextReader();
  for await (const piece of pieces) {
    for (let at = 0; at < piece.length; at += DECODED_BYTES_AT_ONCE) {
      reader.push(decoder.decode(piece.subarray(at, at + DECODED_BYTES_AT_ONCE), { stream: true }));
    }
  }
  reader.push(decoder.decode());
  return reader.finish();
}

/** Bytes of a file read at once from a picked file. */
const BLOB_PIECE_BYTES = 4 << 20;

function arrayBufferOf(blob: Blob): Promise<ArrayBuffer> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as ArrayBuffer);
    reader.onerror = () => reject(reader.error ?? new Error('Lecture du fichier impossible.'));
    reader.readAsArrayBuffer(blob);
  });
}

/** A picked file's bytes, a few MiB at a time. */
export async function* blobPieces(blob: Blob, pieceBytes = BLOB_PIECE_BYTES): AsyncGenerator<Uint8Array> {
  for (let at = 0; at < blob.size; at += pieceBytes) {
    yield new Uint8Array(await arrayBufferOf(blob.slice(at, at + pieceBytes)));
  }
}
