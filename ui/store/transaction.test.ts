import Dexie from 'dexie';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, refuse, removeFakeHost } from '../bridge/fakeHost';
import { flushStoreToDisk, installStoreFlush } from '../bridge/storeFlush';
import type { ShopDatabase } from './db';
import { updateRecord } from './records';
import { freshDatabase } from './testing';
import { setStoreFlush, writeTransaction } from './transaction';

const FLUSH = 'plugin:webview|flush_store';
let database: ShopDatabase;

beforeEach(async () => {
  database = await freshDatabase(database);
});
afterEach(() => {
  removeFakeHost();
  setStoreFlush(undefined);
});

const addShift = () => database.shifts.add({ openDate: new Date(), openBalance: 0, status: 'OUVERT' }) as Promise<number>;

/** Steps whose transaction records when it commits into `events`. */
function commitNoted(events: string[], steps: () => Promise<number>): () => Promise<number> {
  return async () => {
    Dexie.currentTransaction.idbtrans.addEventListener('complete', () => events.push('commit'));
    return steps();
  };
}

describe('writeTransaction in the shell', () => {
  // Handed in as the program's start does in the shell.
  beforeEach(() => setStoreFlush(flushStoreToDisk));

  it('has the host flush the store once, after the steps and before the commit, however long it takes', async () => {
    const events: string[] = [];
    const host = installFakeHost({
      [FLUSH]: async () => {
        events.push('flush');
        // The transaction must stay open meanwhile: left idle, the engine would commit it.
        await new Promise((resolve) => setTimeout(resolve, 50));
        return null;
      },
    });
    const id = await writeTransaction(['shifts'], commitNoted(events, addShift), database);
    expect(events).toEqual(['flush', 'commit']);
    expect(host.commands()).toEqual([FLUSH]);
    expect(host.calls[0].payload).toBeUndefined();
    expect(await database.shifts.get(id)).toMatchObject({ status: 'OUVERT' });
  });

  it.each<[string, number, () => Promise<unknown>]>([
    [
      'write transactions inside another',
      1,
      () => writeTransaction(['shifts', 'config'], async () => {
        const id = await writeTransaction(['shifts'], addShift, database);
        await writeTransaction(['shifts'], () => database.shifts.update(id, { openBalance: 5 }), database);
      }, database),
    ],
    [
      'a record update inside a write transaction',
      1,
      () => writeTransaction(['shifts'], async () => updateRecord(database.shifts, await addShift(), { openBalance: 5 }), database),
    ],
    ['a record update on its own after a write', 2, async () => updateRecord(database.shifts, await writeTransaction(['shifts'], addShift, database), { openBalance: 5 })],
  ])('flushes once per outermost transaction: %s', async (_case, outermost, run) => {
    const host = installFakeHost({ [FLUSH]: () => null });
    await run();
    expect(host.commands()).toEqual(Array<string>(outermost).fill(FLUSH));
    expect(await database.shifts.toArray()).toMatchObject([{ openBalance: 5 }]);
  });

  it('commits and logs when the flush fails: the commit has the engine’s own sync, as before', async () => {
    const events: string[] = [];
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    installFakeHost({ [FLUSH]: refuse('store not flushed: /profil/IndexedDB/x/000003.log: Input/output error') });
    const id = await writeTransaction(['shifts'], commitNoted(events, addShift), database);
    expect(events).toEqual(['commit']);
    expect(await database.shifts.get(id)).toBeDefined();
    expect(errors).toHaveBeenCalledTimes(1);
    expect(String(errors.mock.calls[0].slice(1))).toContain('Input/output error');
  });

  it('neither flushes nor writes anything when the steps fail', async () => {
    const host = installFakeHost({ [FLUSH]: () => null });
    const failure = new Error('refusée');
    await expect(
      writeTransaction(['shifts'], async () => {
        await addShift();
        throw failure;
      }, database),
    ).rejects.toBe(failure);
    expect(host.calls).toEqual([]);
    expect(await database.shifts.count()).toBe(0);
  });
});

describe('writeTransaction outside the shell', () => {
  it('commits without asking any host', async () => {
    // Were the host asked, its absence would be a failure, and failures are logged.
    const errors = vi.spyOn(console, 'error');
    expect(window.__VELORANE_HOST__).toBeUndefined();
    installStoreFlush();
    const id = await writeTransaction(['shifts'], addShift, database);
    expect(await database.shifts.get(id)).toBeDefined();
    expect(errors).not.toHaveBeenCalled();
  });
});
