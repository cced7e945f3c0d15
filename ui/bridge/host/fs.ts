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

/**
 * Reads a file as UTF-8 text: a leading byte-order mark is dropped and malformed
 * sequences become U+FFFD, so the content itself never makes the read fail.
 */
export async function readTextFile(path: string): Promise<string> {
  const answer = await invoke('plugin:fs|read_text_file', { path });
  return new TextDecoder('utf-8').decode(asBytes(answer));
}
