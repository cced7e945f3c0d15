import { isDesktopShell } from '../bridge/shell';
import { tellStoreRead } from '../bridge/storeRead';
import { db, type ShopDatabase } from '../store';

/**
 * Once the interface has started: reads the first record of every table in one transaction (the
 * engine has then opened the store and its tables answer) and tells the shell so. A database that
 * does not open or read is not reported: the shell then keeps the copy of the start before.
 */
export async function reportStoreRead(database: ShopDatabase = db): Promise<void> {
  if (!isDesktopShell()) return;
  try {
    await database.transaction('r', database.tables, () => Promise.all(database.tables.map((table) => table.limit(1).toArray())));
  } catch (error) {
    console.error('base de données non lue au démarrage :', error);
    return;
  }
  try {
    await tellStoreRead();
  } catch (error) {
    console.error("lecture de la base de données non signalée à l'hôte :", error);
  }
}
