import { afterEach, expect, it, vi } from 'vitest';
import { installFakeHost, removeFakeHost } from '../bridge/fakeHost';
import { setStoreFlush, writeTransaction, type ShopDatabase } from '../store';
import { freshDatabase } from '../store/testing';
import { startFrontEnd } from './startFrontEnd';

// The start alone is under test: the screens, the tables' preload and the opening of the shared
// database are not.
vi.mock('./App', () => ({ App: () => null }));
vi.mock('../store', async (actual) => ({
  ...(await actual<typeof import('../store')>()),
  preloadTables: vi.fn(),
  watchStoreOpening: vi.fn(),
}));

const FLUSH = 'plugin:webview|flush_store';
let database: ShopDatabase | undefined;

afterEach(() => {
  removeFakeHost();
  setStoreFlush(undefined);
  database?.close();
});

it.each([
  ['in the shell: the store has the host flush it before each commit', true, [FLUSH]],
  ['in a browser: the store commits without asking for a flush', false, []],
])('%s', async (_case, inShell, flushes) => {
  document.body.innerHTML = '<div id="root"></div>';
  const answers = { [FLUSH]: () => null };
  let host = inShell ? installFakeHost(answers) : undefined;
  startFrontEnd();
  // A host that turns up only after the start would hear a flush that a browser's store asked for.
  host ??= installFakeHost(answers);
  database = await freshDatabase(database);
  const shop = database;
  await writeTransaction(['shifts'], () => shop.shifts.add({ openDate: new Date(), openBalance: 0, status: 'OUVERT' }), shop);
  expect(host.commands()).toEqual(flushes);
});
