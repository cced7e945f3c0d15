// The measured operations, written once against Dexie (through the store module) and once
// against the raw IndexedDB API, doing the same reads and writes in the same order.
import { SCHEMA_VERSIONS, ShopDatabase, TABLE_NAMES, type StoreTable, type TableName } from '../../../ui/store/db';
import { updateRecord, type RecordChanges } from '../../../ui/store/records';
import { writeTransaction } from '../../../ui/store/transaction';
import type { Contact, Product } from '../../../ui/store/types';
import type { ShopData } from './fixtures';

export const SALE_TABLES: TableName[] = [
  'sales', 'saleItems', 'products', 'stockMovements', 'financialTransactions', 'contacts', 'credits',
];

export interface SaleOrder {
  lines: { productId: number; quantity: number }[];
  customerId: number;
  shiftId: number;
}

// ---- Dexie ----

export async function openDexie(name: string): Promise<ShopDatabase> {
  const database = new ShopDatabase({ name });
  await database.open();
  return database;
}

/** Record lists cut into transactions of `chunk` records each; 0 keeps everything in one. */
function* batches(data: ShopData, chunk: number): Generator<[TableName, object[]][]> {
  if (chunk <= 0) {
    yield TABLE_NAMES.map((name) => [name, data[name]]);
    return;
  }
  for (const name of TABLE_NAMES) {
    for (let start = 0; start < data[name].length; start += chunk) yield [[name, data[name].slice(start, start + chunk)]];
  }
}

export async function loadDexie(database: ShopDatabase, data: ShopData, chunk = 0): Promise<void> {
  for (const batch of batches(data, chunk)) {
    await writeTransaction(batch.map(([name]) => name), async () => {
      for (const [name, records] of batch) await database.table(name).bulkPut(records);
    }, database);
  }
}

export function readDexie(database: ShopDatabase, table: TableName): Promise<unknown[]> {
  return database.table(table).toArray();
}

/** How the Dexie side changes a stored record: the table's `update`, or the store's `updateRecord`. */
export type UpdateWay = 'update' | 'updateRecord';

export function postSaleDexie(database: ShopDatabase, order: SaleOrder, way: UpdateWay = 'update'): Promise<number> {
  const change = <T extends { id?: number }>(table: StoreTable<T>, id: number, changes: RecordChanges<T>) =>
    way === 'update' ? table.update(id, changes as never) : updateRecord(table, id, changes);
  return writeTransaction(SALE_TABLES, async () => {
    const now = new Date();
    const products: Product[] = [];
    for (const line of order.lines) products.push((await database.products.get(line.productId))!);
    const total = order.lines.reduce((sum, line, index) => sum + products[index].sellPrice * line.quantity, 0);
    const saleId = await database.sales.add({
      date: now, customerId: order.customerId, totalAmount: total, totalProfit: 0, isSpecialCustomerProfit: false,
      paymentMethod: 'ESPECE', isCredit: true, shiftId: order.shiftId,
    });
    for (const [index, line] of order.lines.entries()) {
      const product = products[index];
      await database.saleItems.add({
        saleId, productId: line.productId, quantity: line.quantity, priceAtSale: product.sellPrice,
        costAtSale: product.buyPrice, profitAtSale: (product.sellPrice - product.buyPrice) * line.quantity,
      });
      await change(database.products, line.productId, {
        currentStock: product.currentStock - line.quantity, lastUpdated: now,
      });
      await database.stockMovements.add({
        productId: line.productId, date: now, quantityAdded: line.quantity, type: 'OUT',
        previousStock: product.currentStock, newStock: product.currentStock - line.quantity,
        costPriceAtTime: product.buyPrice, comment: `Vente #${saleId}`,
      });
    }
    await database.financialTransactions.add({
      date: now, type: 'RECETTE', amount: total, category: 'VENTE', description: `Vente #${saleId}`,
      referenceId: saleId, referenceType: 'SALE', shiftId: order.shiftId,
    });
    const contact = (await database.contacts.get(order.customerId))!;
    await change(database.contacts, order.customerId, { balance: contact.balance + total });
    await database.credits.add({
      contactId: order.customerId, type: 'CREDIT_CLIENT', amount: total, originalAmount: total, date: now,
      status: 'PENDING', description: `Vente à dette #${saleId}`,
    });
    return saleId;
  }, database);
}

// ---- raw IndexedDB ----

function request<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

function completion(tx: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error ?? new Error('transaction abandonnée'));
  });
}

/** Creates the same tables and indexes as the declared current schema, at the same on-disk version. */
export function openRaw(name: string): Promise<IDBDatabase> {
  const { version, stores } = SCHEMA_VERSIONS[SCHEMA_VERSIONS.length - 1];
  return new Promise((resolve, reject) => {
    const req = indexedDB.open(name, version * 10);
    req.onupgradeneeded = () => {
      for (const [table, definition] of Object.entries(stores)) {
        const [, ...indexes] = definition.split(',').map((part) => part.trim());
        const store = req.result.createObjectStore(table, { keyPath: 'id', autoIncrement: true });
        for (const index of indexes) store.createIndex(index, index);
      }
    };
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

export async function loadRaw(raw: IDBDatabase, data: ShopData, chunk = 0): Promise<void> {
  for (const batch of batches(data, chunk)) {
    const tx = raw.transaction(batch.map(([name]) => name), 'readwrite');
    const done = completion(tx);
    // Table after table, each awaited, as the store's bulk writes go.
    for (const [name, records] of batch) {
      const store = tx.objectStore(name);
      let last: IDBRequest | undefined;
      for (const record of records) last = store.put(record);
      if (last) await request(last);
    }
    await done;
  }
}

export function readRaw(raw: IDBDatabase, table: TableName): Promise<unknown[]> {
  return request(raw.transaction(table, 'readonly').objectStore(table).getAll());
}

export async function postSaleRaw(raw: IDBDatabase, order: SaleOrder): Promise<number> {
  const tx = raw.transaction(SALE_TABLES, 'readwrite');
  const done = completion(tx);
  const store = (name: TableName) => tx.objectStore(name);
  const now = new Date();
  const products: Product[] = [];
  for (const line of order.lines) products.push(await request(store('products').get(line.productId)));
  const total = order.lines.reduce((sum, line, index) => sum + products[index].sellPrice * line.quantity, 0);
  const saleId = (await request(store('sales').add({
    date: now, customerId: order.customerId, totalAmount: total, totalProfit: 0, isSpecialCustomerProfit: false,
    paymentMethod: 'ESPECE', isCredit: true, shiftId: order.shiftId,
  }))) as number;
  for (const [index, line] of order.lines.entries()) {
    const product = products[index];
    await request(store('saleItems').add({
      saleId, productId: line.productId, quantity: line.quantity, priceAtSale: product.sellPrice,
      costAtSale: product.buyPrice, profitAtSale: (product.sellPrice - product.buyPrice) * line.quantity,
    }));
    const current: Product = await request(store('products').get(line.productId));
    await request(store('products').put({ ...current, currentStock: product.currentStock - line.quantity, lastUpdated: now }));
    await request(store('stockMovements').add({
      productId: line.productId, date: now, quantityAdded: line.quantity, type: 'OUT',
      previousStock: product.currentStock, newStock: product.currentStock - line.quantity,
      costPriceAtTime: product.buyPrice, comment: `Vente #${saleId}`,
    }));
  }
  await request(store('financialTransactions').add({
    date: now, type: 'RECETTE', amount: total, category: 'VENTE', description: `Vente #${saleId}`,
    referenceId: saleId, referenceType: 'SALE', shiftId: order.shiftId,
  }));
  const contact: Contact = await request(store('contacts').get(order.customerId));
  const stored: Contact = await request(store('contacts').get(order.customerId));
  await request(store('contacts').put({ ...stored, balance: contact.balance + total }));
  await request(store('credits').add({
    contactId: order.customerId, type: 'CREDIT_CLIENT', amount: total, originalAmount: total, date: now,
    status: 'PENDING', description: `Vente à dette #${saleId}`,
  }));
  await done;
  return saleId;
}
