// Every write the program makes on its own (outside the postings, which are write transactions
// already) goes through one write transaction, so that in the shell it too is put on the disk
// before its commit.
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { installFakeHost, removeFakeHost } from '../bridge/fakeHost';
import { installStoreFlush } from '../bridge/storeFlush';
import { askConfirmation } from '../bridge/messages';
import { addFinancialTransaction } from '../cash/journal';
import { EMPTY_CONFIG_FORM, saveShopConfig } from '../config/shopConfig';
import { deleteContact, saveContact } from '../contacts/contactActions';
import { deleteCredit } from '../debts/debtEntry';
import { deleteManualInventory, initialManualInventoryForm, saveManualInventory } from '../inventory/manualInventory';
import { resolveSupplier } from '../products/purchaseOrder';
import { deletePersonnelMember, savePersonnelMember } from '../staff/personnel';
import { ContactType, CreditType, setStoreFlush, TransactionType, type ShopDatabase } from '../store';
import { freshDatabase } from '../store/testing';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));

const FLUSH = 'plugin:webview|flush_store';
let database: ShopDatabase;

beforeEach(async () => {
  database = await freshDatabase(database);
  vi.mocked(askConfirmation).mockResolvedValue(true);
});
afterEach(() => {
  removeFakeHost();
  setStoreFlush(undefined);
});

const member = { firstName: 'Voahangy', lastName: 'Rabe', poste: 'Vendeuse', cin: '', phone: '', address: 'Analakely' };

interface WriteCase {
  /** A record to act on, written before the host is there; its id. */
  seed?: (database: ShopDatabase) => Promise<number>;
  write: (database: ShopDatabase, id: number) => Promise<unknown>;
}

const contact = (d: ShopDatabase) => d.contacts.add({ name: 'Rakoto', type: ContactType.CUSTOMER, phone: '', address: '', balance: 0 }) as Promise<number>;
const staff = (d: ShopDatabase) => d.personnel.add({ ...member, createdAt: new Date() }) as Promise<number>;

it.each<[string, WriteCase]>([
  ['a journal entry', { write: (d) => addFinancialTransaction({ type: TransactionType.EXPENSE, amount: '1500', category: 'Loyer', description: '' }, d) }],
  ['the shop configuration', { write: (d) => saveShopConfig({ ...EMPTY_CONFIG_FORM, shopName: 'Boutique' }, undefined, d) }],
  ['a new contact', { write: (d) => saveContact({ name: 'Rakoto', type: ContactType.CUSTOMER, phone: '', address: '' }, null, d) }],
  ['a contact deleted', { seed: contact, write: (d, id) => deleteContact(id, d) }],
  ['a new staff member', { write: (d) => savePersonnelMember(member, undefined, d) }],
  ['a staff member edited', { seed: staff, write: (d, id) => savePersonnelMember({ ...member, lastName: 'Rasoa' }, { ...member, id, createdAt: new Date() }, d) }],
  ['a staff member deleted', { seed: staff, write: (d, id) => deletePersonnelMember({ ...member, id, createdAt: new Date() }, d) }],
  ['a manual inventory', {
    write: (d) => {
      const form = initialManualInventoryForm();
      return saveManualInventory({ ...form, lines: [{ ...form.lines[0], productName: 'Savon coco', countedQuantity: 3 }] }, d);
    },
  }],
  ['a manual inventory deleted', {
    seed: (d) => d.manualInventories.add({ date: new Date(), title: 'Inventaire', responsible: '', reason: '', notes: '', items: [], createdAt: new Date() } as never) as Promise<number>,
    write: (d, id) => deleteManualInventory(id, d),
  }],
  ['a debt deleted', {
    seed: (d) => d.credits.add({ contactId: 1, type: CreditType.CUSTOMER_CREDIT, amount: 10, originalAmount: 10, date: new Date(), status: 'PENDING', description: '' } as never) as Promise<number>,
    write: (d, id) => deleteCredit(id, d),
  }],
  ['a supplier typed in by hand', { write: (d) => resolveSupplier({ orderDay: '', supplierChoice: '', supplierName: 'Fournisseur', supplierPhone: '', supplierAddress: '', notes: '', lines: [] }, d) }],
])('%s: one write transaction, flushed once', async (_case, { seed, write }) => {
  const id = (await seed?.(database)) ?? 0;
  const before = await database.transaction('r', database.tables, () => Promise.all(database.tables.map((table) => table.toArray())));
  const host = installFakeHost({ [FLUSH]: () => null });
  installStoreFlush();
  await write(database, id);
  expect(host.commands()).toEqual([FLUSH]);
  // It did write: a case that wrote nothing would prove nothing.
  const after = await database.transaction('r', database.tables, () => Promise.all(database.tables.map((table) => table.toArray())));
  expect(after).not.toEqual(before);
});
