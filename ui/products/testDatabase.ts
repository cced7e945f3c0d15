// Test fixture: a database of its own per test, so ids start at 1 and nothing leaks between tests.
import { ProductUnit, ShopDatabase, type Product } from '../store';

let serial = 0;

export function freshDatabase(): ShopDatabase {
  serial += 1;
  return new ShopDatabase({ name: `products-test-${serial}-${Date.now()}` });
}

export function productRecord(fields: Partial<Product> = {}): Product {
  const day = new Date('2026-05-01T00:00:00.000Z');
  return {
    name: 'Crème visage',
    buyPrice: 1000,
    sellPrice: 1500,
    currentStock: 10,
    unit: ProductUnit.UNIT,
    entryDate: day,
    lastUpdated: day,
    ...fields,
  };
}

/** Adds a product and returns it as stored, id included. */
export async function storedProduct(
  database: ShopDatabase,
  fields: Partial<Product> = {},
): Promise<Product & { id: number }> {
  const id = (await database.products.add(productRecord(fields))) as number;
  return (await database.products.get(id)) as Product & { id: number };
}
