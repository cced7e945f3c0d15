import Dexie from 'dexie';
import { afterEach, describe, expect, it } from 'vitest';
import { INVOICE_FORMAT_STORAGE_KEY, ShopDatabase } from '../store';
import { DATABASE_IN_USE_MESSAGE, resetDatabase } from './resetDatabase';

const NAME = 'reset-test';
const member = { firstName: 'Hery', lastName: 'Rabe', poste: 'Livreur', address: 'Ivato', createdAt: new Date() };
const open: ShopDatabase[] = [];
const database = () => {
  const created = new ShopDatabase({ name: NAME });
  open.push(created);
  return created;
};
afterEach(async () => {
  for (const connection of open.splice(0)) connection.close();
  await Dexie.delete(NAME);
  localStorage.clear();
  sessionStorage.clear();
});

describe('resetDatabase', () => {
  it('erases every table and both storages, closes the page’s connection, and ids start again at 1', async () => {
    const first = database();
    await first.personnel.bulkAdd([member, member, member]);
    await first.products.add({ name: 'Gel', buyPrice: 1, sellPrice: 2, currentStock: 3, unit: 'PIÈCE', entryDate: new Date(), lastUpdated: new Date() });
    localStorage.setItem(INVOICE_FORMAT_STORAGE_KEY, 'THERMAL');
    sessionStorage.setItem('vu', '1');

    await resetDatabase(first);
    await expect(first.personnel.count()).rejects.toThrow();
    expect(localStorage.length + sessionStorage.length).toBe(0);

    const next = database();
    expect(await next.personnel.add(member)).toBe(1);
    expect(await next.products.count()).toBe(0);
  });

  it('deletes nothing while another page holds the database, and says so', async () => {
    const here = database();
    const otherPage = database();
    await otherPage.personnel.add(member);
    localStorage.setItem(INVOICE_FORMAT_STORAGE_KEY, 'THERMAL');

    await expect(resetDatabase(here)).rejects.toThrow(new Error(DATABASE_IN_USE_MESSAGE));
    expect(await otherPage.personnel.count()).toBe(1);
    expect(localStorage.getItem(INVOICE_FORMAT_STORAGE_KEY)).toBe('THERMAL');
  });
});
