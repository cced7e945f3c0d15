// Test fixture: a small shop of its own per test (products, a client, an open shift) and drafts
// built from plain descriptions of cart lines.
import { ShopDatabase, TABLE_NAMES, type Product } from '../store';
import { productRecord } from '../products/testDatabase';
import type { CartLine } from './cart';
import { EMPTY_SALE_FIELDS, type SaleDraft } from './saleDraft';

let serial = 0;

export function salesDatabase(): ShopDatabase {
  serial += 1;
  return new ShopDatabase({ name: `sales-test-${serial}-${Date.now()}` });
}

export type StoredProduct = Product & { id: number };

export async function addProduct(database: ShopDatabase, fields: Partial<Product> = {}): Promise<StoredProduct> {
  const id = (await database.products.add(productRecord(fields))) as number;
  return (await database.products.get(id)) as StoredProduct;
}

export async function addClient(database: ShopDatabase, name = 'Rasoa', balance = 0): Promise<number> {
  return (await database.contacts.add({ name, type: 'CLIENT', phone: '', address: '', balance })) as number;
}

export async function openShift(database: ShopDatabase): Promise<number> {
  return (await database.shifts.add({ openDate: new Date(), openBalance: 0, status: 'OUVERT' })) as number;
}

let row = 0;

/** A cart line of `quantity` units of the product at its current prices, bounded by its stock. */
export function line(product: StoredProduct, quantity = 1, fields: Partial<CartLine> = {}): CartLine {
  row += 1;
  return {
    rowId: `${product.id}-${row}`,
    productId: product.id,
    name: product.name,
    quantity,
    price: product.sellPrice,
    cost: product.buyPrice,
    stock: product.currentStock,
    ...fields,
  };
}

export function draft(cart: CartLine[], fields: Partial<SaleDraft> = {}): SaleDraft {
  return { ...EMPTY_SALE_FIELDS, cart, vatRate: 0, ...fields };
}

/** Every record of every table, to show that a refused posting wrote nothing. */
export async function snapshot(database: ShopDatabase): Promise<Record<string, unknown[]>> {
  const tables: Record<string, unknown[]> = {};
  for (const name of TABLE_NAMES) tables[name] = await database.table(name).toArray();
  return tables;
}

export { seededRandom } from '../store/testing';
