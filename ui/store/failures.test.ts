import Dexie from 'dexie';
import { describe, expect, it } from 'vitest';
import { SaleRefusal } from '../sales/posting';
import { STORE_FAILED, storeFailureText } from './failures';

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

  it.each<[string, unknown, string]>([
    ['a plain error of the program', new Error('Stock insuffisant pour Crème (2 en stock)'), 'Stock insuffisant pour Crème (2 en stock)'],
    ["the sale's refusal", new SaleRefusal('Vente introuvable pour modification.'), 'Vente introuvable pour modification.'],
    ['a bare text', 'refus', 'refus'],
    ["the engine's failure", new DOMException('Internal error opening backing store for indexedDB.open.', 'UnknownError'), STORE_FAILED],
    ['an engine error named "Error"', new DOMException('Internal error.'), STORE_FAILED],
    ["the library's refusal of a key", new Dexie.ConstraintError('Key already exists in the object store.'), STORE_FAILED],
    ['an aborted transaction', new Dexie.AbortError('Transaction aborted'), STORE_FAILED],
    ['a fault of the code', new TypeError("Cannot read properties of undefined (reading 'id')"), STORE_FAILED],
    ['a plain error without words', new Error(''), STORE_FAILED],
  ])('shows %s in its own words only when they are the program\'s', (_case, error, text) => {
    expect(storeFailureText(error)).toBe(text);
  });
});
