// Test support: small shops and sales in a database of their own per test.
import { ContactType, PaymentMethod, ProductUnit, ShopDatabase, type Contact, type Sale, type ShopConfig } from '../../store';

let serial = 0;

export function documentsDatabase(): ShopDatabase {
  serial += 1;
  return new ShopDatabase({ name: `documents-test-${serial}-${Date.now()}` });
}

export function shopConfig(fields: Partial<ShopConfig> = {}): ShopConfig {
  return {
    shopName: 'Beauté Tana',
    shopAddress: 'Rue 12, Analakely',
    shopPhone: '034 11 222 33',
    shopNIF: '',
    shopSTAT: '',
    currency: 'Ar',
    logo: '',
    ...fields,
  };
}

export interface LineFixture {
  /** The product's name; `null` makes a line whose product was deleted. */
  name?: string | null;
  quantity?: number;
  price?: number;
}

export interface SaleFixture extends Partial<Sale> {
  lines?: LineFixture[];
  customer?: Partial<Contact>;
}

/** Adds a sale with its lines (and their products, and the customer when given); answers its id. */
export async function addSale(database: ShopDatabase, { lines = [], customer, ...fields }: SaleFixture = {}): Promise<number> {
  const customerId = customer
    ? ((await database.contacts.add({ name: 'Rasoa', type: ContactType.CUSTOMER, balance: 0, ...customer })) as number)
    : undefined;
  const total = lines.reduce((sum, line) => sum + (line.quantity ?? 1) * (line.price ?? 1000), 0);
  const sale: Sale = {
    date: new Date('2026-06-15T09:30:00.000Z'),
    totalAmount: total,
    totalProfit: 0,
    isSpecialCustomerProfit: false,
    paymentMethod: PaymentMethod.CASH,
    isCredit: false,
    shiftId: 1,
    ...(customerId !== undefined ? { customerId } : {}),
    ...fields,
  };
  const saleId = (await database.sales.add(sale)) as number;
  for (const [index, line] of lines.entries()) {
    const day = new Date('2026-05-01T00:00:00.000Z');
    const productId =
      line.name === null
        ? 9000 + index
        : ((await database.products.add({
            name: line.name ?? `Produit ${index + 1}`,
            buyPrice: 500,
            sellPrice: line.price ?? 1000,
            currentStock: 10,
            unit: ProductUnit.UNIT,
            entryDate: day,
            lastUpdated: day,
          })) as number);
    await database.saleItems.add({
      saleId,
      productId,
      quantity: line.quantity ?? 1,
      priceAtSale: line.price ?? 1000,
      costAtSale: 500,
      profitAtSale: 0,
    });
  }
  return saleId;
}
