// The words a message box gives for a failed read or write. The store's and the web engine's own
// texts are English and technical: the common failures get French words here, any other one a
// general line, and the raw error goes to the console line that every caught failure writes.
import Dexie from 'dexie';

const QUOTA = "l'espace disque est insuffisant. Libérez de la place sur le disque puis réessayez.";
const CLOSED = "la base de données est fermée. Rechargez l'application puis réessayez.";
const REPLACED = "la base de données a été remplacée ou supprimée par une autre fenêtre. Rechargez l'application.";
export const STORE_FAILED = "l'opération sur les données de la boutique a échoué. Rechargez l'application puis réessayez.";
export const OPEN_FAILED =
  "les données de la boutique n'ont pas pu être ouvertes. Fermez l'autre fenêtre de VELORANE si elle est ouverte, puis relancez VELORANE.";

const WORDS_BY_NAME: Readonly<Record<string, string>> = {
  QuotaExceededError: QUOTA,
  DatabaseClosedError: CLOSED,
  // A request made on a connection that is closing.
  InvalidStateError: CLOSED,
  VersionChangeError: REPLACED,
  VersionError: REPLACED,
  NoSuchDatabaseError: REPLACED,
};

// Errors of another kind than a plain `Error` (a refusal that names itself, a syntax error of the
// backup's reader) whose message the program wrote for the user.
const MARKED = new WeakSet<Error>();

/** Marks an error whose message is written for the user, so that it is shown as it is. */
export function markOwnWords<E extends Error>(error: E): E {
  MARKED.add(error);
  return error;
}

/** Whether the error comes from the store library or the web engine under it. */
export function isStoreError(error: unknown): boolean {
  return error instanceof DOMException || error instanceof Dexie.DexieError;
}

/** The error's message when it is the program's own words, not the engine's or a library's. */
export function ownWords(error: unknown): string | undefined {
  if (!(error instanceof Error) || isStoreError(error) || error.message === '') return undefined;
  return MARKED.has(error) || (error.constructor === Error && error.name === 'Error') ? error.message : undefined;
}

function nameOf(error: unknown): unknown {
  return (error as { name?: unknown }).name;
}

// The store library wraps the engine's error (an aborted transaction carries the reason inside).
function causes(error: unknown): unknown[] {
  const chain: unknown[] = [];
  for (let current = error; current !== null && typeof current === 'object' && chain.length < 5; ) {
    chain.push(current);
    const next = (current as { inner?: unknown; cause?: unknown }).inner ?? (current as { cause?: unknown }).cause;
    if (next === current) break;
    current = next;
  }
  return chain;
}

/**
 * The text of a failure for the user: French words for a database that could not be opened, a
 * full disk, a closed database or one replaced or deleted elsewhere; the program's own words as
 * they are (a bare text too); a general line for any other failure.
 */
export function storeFailureText(error: unknown): string {
  const chain = causes(error);
  // The store library reports every call made after a failed open as a closed database that
  // carries the open's own failure (often the engine's English words for a store it cannot open);
  // after a close of its own, as a closed database that carries the close.
  const openFailed = chain.some(
    (cause, i) =>
      nameOf(cause) === 'OpenFailedError' ||
      (nameOf(cause) === 'DatabaseClosedError' && i + 1 < chain.length && nameOf(chain[i + 1]) !== 'DatabaseClosedError'),
  );
  if (openFailed) return OPEN_FAILED;
  for (const cause of chain) {
    const words = WORDS_BY_NAME[nameOf(cause) as string];
    if (words) return words;
  }
  if (typeof error === 'string' && error !== '') return error;
  return ownWords(error) ?? STORE_FAILED;
}
