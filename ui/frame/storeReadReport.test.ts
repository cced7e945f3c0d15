// The page tells the shell once it has read the shop's database, and only then: the shell renews
// its copy of the store's files on that word alone.
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { installFakeHost, refuse, removeFakeHost } from '../bridge/fakeHost';
import type { ShopDatabase } from '../store';
import { freshDatabase } from '../store/testing';
import { reportStoreRead } from './storeReadReport';

const READ = 'plugin:webview|store_read';
let database: ShopDatabase;

beforeEach(async () => {
  database = await freshDatabase(database);
});
afterEach(() => {
  removeFakeHost();
  vi.restoreAllMocks();
});

it('tells the shell once the tables have been read, with nothing but the command', async () => {
  const host = installFakeHost({ [READ]: () => null });
  await reportStoreRead(database);
  expect(host.calls).toEqual([{ cmd: READ }]);
});

it('tells nothing when the database cannot be read, and says why on the console', async () => {
  const host = installFakeHost({ [READ]: () => null });
  const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(database, 'transaction').mockRejectedValue(new Error('Internal error opening backing store for indexedDB.open.'));
  await reportStoreRead(database);
  expect(host.calls).toEqual([]);
  expect(logged).toHaveBeenCalledOnce();
});

it('outside the shell, and when the shell refuses, the page goes on', async () => {
  await expect(reportStoreRead(database)).resolves.toBeUndefined();
  installFakeHost({ [READ]: refuse('Command plugin:webview|store_read not allowed by ACL') });
  const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
  await expect(reportStoreRead(database)).resolves.toBeUndefined();
  expect(logged).toHaveBeenCalledWith("lecture de la base de données non signalée à l'hôte :", 'Command plugin:webview|store_read not allowed by ACL');
});
