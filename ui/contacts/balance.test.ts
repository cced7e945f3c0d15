import { beforeEach, describe, expect, it } from 'vitest';
import { ContactType, db, writeTransaction } from '../store';
import { resetSharedDatabase } from '../store/testing';
import { adjustContactBalance } from './balance';

beforeEach(resetSharedDatabase);

describe('adjustContactBalance', () => {
  it.each([
    ['absent', undefined, 2500, 2500],
    ['not a number', Number.NaN, 2500, 2500],
    ['a text', '1500', 2500, 2500],
    ['positive', 12000, -5000, 7000],
    ['negative', -3000, -0.5, -3000.5],
    ['brought back to nothing but for a crumb of binary arithmetic', 2503.2 - 1201.2, -1302, 0],
  ])('adds to a balance that is %s', async (_label, balance, amount, expected) => {
    const id = await db.contacts.add({ name: 'Rasoa', type: ContactType.CUSTOMER, balance } as never);
    await writeTransaction(['contacts'], () => adjustContactBalance(db, id, amount));
    expect((await db.contacts.get(id))?.balance).toBe(expected);
  });

  it('writes nothing for a lost contact and lets the caller commit', async () => {
    const id = await db.contacts.add({ name: 'Rasoa', type: ContactType.CUSTOMER, balance: 10 });
    await writeTransaction(['credits', 'contacts'], async () => {
      await adjustContactBalance(db, 999, 500);
      await db.credits.add({
        contactId: 999, type: 'CREDIT_CLIENT', amount: 500, originalAmount: 500,
        date: new Date(), status: 'PENDING', description: '',
      });
    });
    expect(await db.credits.count()).toBe(1);
    expect(await db.contacts.toArray()).toEqual([{ id, name: 'Rasoa', type: ContactType.CUSTOMER, balance: 10 }]);
  });

  it('rolls back with the caller when the caller fails', async () => {
    const id = await db.contacts.add({ name: 'Rasoa', type: ContactType.CUSTOMER, balance: 10 });
    await expect(
      writeTransaction(['contacts'], async () => {
        await adjustContactBalance(db, id, 500);
        throw new Error('posting refused');
      }),
    ).rejects.toThrow('posting refused');
    expect((await db.contacts.get(id))?.balance).toBe(10);
  });
});
