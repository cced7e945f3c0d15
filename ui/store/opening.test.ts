import Dexie from 'dexie';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SCHEMA_VERSIONS, ShopDatabase } from './db';
import { OPEN_FAILED, storeFailureText } from './failures';
import { storeOpeningOf, watchStoreOpening } from './opening';
import { createRawDatabase, fakeEngineOpen } from './testing';

const NAME = 'opening-test';
const nextTurns = () => new Promise((resolve) => setTimeout(resolve, 20));

let database: ShopDatabase | undefined;
afterEach(async () => {
  database?.close();
  database = undefined;
  await Dexie.delete(NAME);
});

async function until(what: string, check: () => boolean): Promise<void> {
  for (let i = 0; i < 200 && !check(); i += 1) await nextTurns();
  if (!check()) throw new Error(`never: ${what}`);
}

describe('the opening of the shop database', () => {
  it('is "open" once the library has opened it', async () => {
    database = new ShopDatabase({ name: NAME });
    expect(storeOpeningOf(database)).toBe('opening');
    watchStoreOpening(database);
    await until('open', () => storeOpeningOf(database!) === 'open');
    expect(database.verno).toBe(9);
    expect(await database.products.count()).toBe(0);
  });

  it('stays "opening" while the library opens, and its plain connection creates no database', async () => {
    const open = fakeEngineOpen('through', 'unanswered');
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    database = new ShopDatabase({ name: NAME });
    watchStoreOpening(database);
    await until('the plain connection', () => open.mock.calls.some((call) => call.length === 1));
    await nextTurns();
    expect(storeOpeningOf(database)).toBe('opening');
    expect((await indexedDB.databases()).map((d) => d.name)).not.toContain(NAME);
  });

  it('is "failed" for good when the library gives up (an upgrade that fails), every read and write then refused in French', async () => {
    await createRawDatabase(NAME, 50, SCHEMA_VERSIONS[0].stores, { products: [{ id: 1, name: 'Crème' }] });
    database = new ShopDatabase({ name: NAME, upgradeSteps: { 6: async () => { throw new Error('étape en échec'); } } });
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    watchStoreOpening(database);
    await until('failed', () => storeOpeningOf(database!) === 'failed');
    expect(logged).toHaveBeenCalled();
    for (const call of [() => database!.products.toArray(), () => database!.products.add({ name: 'Savon' } as never)]) {
      const error = await call().then(() => undefined, (failure: unknown) => failure);
      expect(error).toBeDefined();
      expect(storeFailureText(error)).toBe(OPEN_FAILED);
    }
  });

  it('is "failed" as soon as the engine refuses a plain connection, before the library gives up', async () => {
    const open = fakeEngineOpen('refused', 'unanswered');
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    database = new ShopDatabase({ name: NAME });
    watchStoreOpening(database);
    await until('failed', () => storeOpeningOf(database!) === 'failed');
    expect(open).toHaveBeenCalledWith(NAME);
  });

  it('ends "open" when the library opens the store after the engine refused the plain connection', async () => {
    fakeEngineOpen('refused', 'through');
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    database = new ShopDatabase({ name: NAME });
    watchStoreOpening(database);
    await until('open', () => storeOpeningOf(database!) === 'open');
  });
});
