import { invoke } from './core';

// We never pass write options: the host then creates or truncates the file and writes from the start.
const NO_WRITE_OPTIONS = '{}';

function bodyHeaders(path: string): Record<string, string> {
  return { path: encodeURIComponent(path), options: NO_WRITE_OPTIONS };
}

export async function writeFile(path: string, bytes: Uint8Array): Promise<void> {
  await invoke('plugin:fs|write_file', bytes, bodyHeaders(path));
}

/** Writes the text as UTF-8, without a byte-order mark. */
export async function writeTextFile(path: string, text: string): Promise<void> {
  await invoke('plugin:fs|write_text_file', new TextEncoder().encode(text), bodyHeaders(path));
}

/**
 * Writes a text given as UTF-8 pieces, without a byte-order mark. A text of one piece goes whole;
 * a longer one goes piece by piece, each made only once the host has taken the one before, and
 * the host puts the file in place only once the last has been written. A failure in making the
 * pieces is thrown as the page's own error, a failure of the host as its text.
 */
export async function writeTextFilePieces(path: string, pieces: Iterable<Uint8Array>): Promise<void> {
  const iterator = pieces[Symbol.iterator]();
  const first = iterator.next();
  const firstBytes = first.done ? new Uint8Array(0) : first.value;
  const second = first.done ? first : iterator.next();
  if (second.done) {
    await invoke('plugin:fs|write_text_file', firstBytes, bodyHeaders(path));
    return;
  }
  let pageFailure: { error: unknown } | undefined;
  async function* body(): AsyncGenerator<Uint8Array> {
    yield firstBytes;
    yield second.value as Uint8Array;
    try {
      for (let next = iterator.next(); !next.done; next = iterator.next()) yield next.value;
    } catch (error) {
      pageFailure = { error };
      throw error;
    }
  }
  try {
    await invoke('plugin:fs|write_text_file', body(), bodyHeaders(path));
  } catch (failure) {
    if (pageFailure) throw pageFailure.error;
    throw failure;
  }
}

function asBytes(answer: unknown): Uint8Array {
  if (answer instanceof Uint8Array) return answer;
  if (answer instanceof ArrayBuffer) return new Uint8Array(answer);
  if (ArrayBuffer.isView(answer)) {
    return new Uint8Array(answer.buffer, answer.byteOffset, answer.byteLength);
  }
  if (Array.isArray(answer)) return Uint8Array.from(answer as number[]);
  // Thrown as a text like every host failure, so callers treat it as one.
  throw "Réponse inattendue de l'hôte pour la lecture du fichier.";
}

/** Bytes handed at once to a reader that decodes a file as it comes. */
const READ_PIECE_BYTES = 4 << 20;

/**
 * The bytes of a file read by the text-read command, a few MiB at a time, for a reader that
 * decodes them as they come; the host's failure is thrown as its text.
 */
export async function* readTextFilePieces(path: string): AsyncGenerator<Uint8Array> {
  const bytes = asBytes(await invoke('plugin:fs|read_text_file', { path }));
  for (let at = 0; at < bytes.length; at += READ_PIECE_BYTES) yield bytes.subarray(at, at + READ_PIECE_BYTES);
}

/**
 * Reads a file as UTF-8 text: a leading byte-order mark is dropped and malformed
 * sequences become U+FFFD, so the content itself never makes the read fail.
 */
export async function readTextFile(path: string): Promise<string> {
  const answer = await invoke('plugin:fs|read_text_file', { path });
  return new TextDecoder('utf-8').decode(asBytes(answer));
}
