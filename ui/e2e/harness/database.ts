// Raw access to the page's IndexedDB, beside the interface's own store: records put in place as
// earlier days would have left them, and tables read back as they are stored.
import type { Page } from 'playwright-core';

/**
 * Adds records straight into a table of the page's database; the fields named in `dateFields`
 * hold epoch milliseconds and are stored as dates. The database must exist already (open the
 * screen that uses the table first): it is never created here. The interface's store does not
 * see raw writes: reload the page afterwards.
 */
export async function seed(page: Page, table: string, records: object[], dateFields: string[] = []): Promise<void> {
  await page.evaluate(
    async ({ table, records, dateFields }) => {
      const database = await new Promise<IDBDatabase>((resolve, reject) => {
        const request = indexedDB.open('DravolinDb');
        request.onupgradeneeded = () => request.transaction?.abort(); // never create it here
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      const tx = database.transaction(table, 'readwrite');
      for (const record of records as Record<string, unknown>[]) {
        const stored: Record<string, unknown> = { ...record };
        for (const field of dateFields) stored[field] = new Date(stored[field] as number);
        tx.objectStore(table).add(stored);
      }
      await new Promise<void>((resolve, reject) => {
        tx.oncomplete = () => resolve();
        tx.onerror = () => reject(tx.error);
      });
      database.close();
    },
    { table, records, dateFields },
  );
}

/** Every record of a table as stored (dates come back as dates). */
export async function readTable(page: Page, table: string): Promise<Record<string, unknown>[]> {
  return page.evaluate(async (table) => {
    const database = await new Promise<IDBDatabase>((resolve, reject) => {
      const request = indexedDB.open('DravolinDb');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const request = database.transaction(table).objectStore(table).getAll();
    const rows = await new Promise<Record<string, unknown>[]>((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    database.close();
    return rows;
  }, table);
}
