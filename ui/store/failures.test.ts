import Dexie from 'dexie';
import { describe, expect, it } from 'vitest';
import { storeFailureText } from './failures';

describe('storeFailureText', () => {
  it.each([
    ['a full disk', new DOMException('The quota has been exceeded.', 'QuotaExceededError'), /espace disque est insuffisant/],
    ['a full disk that aborted the transaction', new Dexie.AbortError('Transaction aborted', new DOMException('quota', 'QuotaExceededError')), /espace disque/],
    ['a closed database', new Dexie.DatabaseClosedError('Database has been closed'), /base de données est fermée/],
    ['a connection that is closing', new DOMException('The database connection is closing.', 'InvalidStateError'), /fermée/],
    ['a database replaced elsewhere', new Dexie.VersionChangeError('Database version changed by other database connection'), /remplacée ou supprimée/],
    ['a database closed by the page itself', new Dexie.DatabaseClosedError(new Dexie.DatabaseClosedError()), /base de données est fermée/],
    ['a store the engine could not open', new Dexie.OpenFailedError(new DOMException('Internal error opening backing store for indexedDB.open.', 'UnknownError')), /n'ont pas pu être ouvertes/],
    ['a call made after that failed open', new Dexie.DatabaseClosedError(new DOMException('Internal error opening backing store for indexedDB.open.', 'UnknownError')), /n'ont pas pu être ouvertes/],
  ])('gives French words for %s', (_case, error, words) => {
    expect(storeFailureText(error)).toMatch(words);
  });

  it.each([
    [new Error('disque plein'), 'disque plein'],
    [new Dexie.ConstraintError('Key already exists in the object store.'), 'Key already exists in the object store.'],
    ['refus', 'refus'],
  ])('keeps the text of any other failure (%o)', (error, text) => {
    expect(storeFailureText(error)).toBe(text);
  });
});
