import { db, type ShopDatabase } from '../store';

export const DATABASE_IN_USE_MESSAGE =
  'La base locale est encore utilisée. Fermez puis rouvrez l’application et relancez la réinitialisation.';
export const DATABASE_NOT_DELETED_MESSAGE = 'Impossible de supprimer la base locale.';

function deleteDatabase(name: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.deleteDatabase(name);
    request.onsuccess = () => resolve();
    request.onerror = () => reject(request.error ?? new Error(DATABASE_NOT_DELETED_MESSAGE));
    // Another page of the program holds the database open. The engine keeps the request and
    // would delete once that page lets go; the user is told now and starts again after a restart.
    request.onblocked = () => reject(new Error(DATABASE_IN_USE_MESSAGE));
  });
}

/**
 * Erases all local data: closes the database for the rest of the page's life, deletes it, then
 * clears both key-value storages (the remembered invoice format goes with them). The next load
 * of the interface creates an empty database whose ids start again at 1.
 */
export async function resetDatabase(database: ShopDatabase = db): Promise<void> {
  try {
    database.close();
  } catch (error) {
    console.error('Fermeture de la base avant réinitialisation :', error);
  }
  await deleteDatabase(database.name);
  localStorage.clear();
  sessionStorage.clear();
}
