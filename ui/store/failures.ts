// The words a message box gives for a failed read or write. The store's own texts are English and
// technical; the common failures get French words here, and the raw error goes to the console
// line that every caught failure writes.

const QUOTA = "l'espace disque est insuffisant. Libérez de la place sur le disque puis réessayez.";
const CLOSED = "la base de données est fermée. Rechargez l'application puis réessayez.";
const REPLACED = "la base de données a été remplacée ou supprimée par une autre fenêtre. Rechargez l'application.";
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
 * full disk, a closed database or one replaced or deleted elsewhere; otherwise the error's own
 * message (or the error as text).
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
    const words = WORDS_BY_NAME[(cause as { name?: unknown }).name as string];
    if (words) return words;
  }
  const message = (error as { message?: unknown } | null)?.message;
  return typeof message === 'string' && message !== '' ? message : String(error);
}
