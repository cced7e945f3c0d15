import { WALK_IN_CUSTOMER_LABEL } from '../store/constants';
import { db, type ShopDatabase } from '../store/db';
import { formatInvoiceNumber } from '../store/formatters';
import type { Contact, Sale, SaleItem, ShopConfig } from '../store/types';

export const UNKNOWN_PRODUCT_NAME = 'Produit cosmétique inconnu';

/** A customer who is not a registered contact, from the sale's own walk-in fields. */
export interface WalkInCustomer {
  walkIn: true;
  name: string;
  phone: string;
  address: string;
}

export type InvoiceCustomer = (Contact & { id: number }) | WalkInCustomer;

export type InvoiceLine = SaleItem & { id: number; productName: string };

/** Everything an invoice shows, read from the store at the moment of printing. */
export interface InvoiceData {
  sale: Sale & { id: number };
  invoiceCustomer?: InvoiceCustomer;
  itemsWithProduct: InvoiceLine[];
  config?: ShopConfig & { id: number };
  invoiceNum: string;
  /** 0 when no rate is configured, or the rate is 0 or not a number. */
  tvaPercent: number;
}

async function customerOf(sale: Sale, database: ShopDatabase): Promise<InvoiceCustomer | undefined> {
  if (sale.customerId !== undefined && sale.customerId !== null) {
    const contact = await database.contacts.get(sale.customerId);
    if (contact) return contact as Contact & { id: number };
  }
  const name = sale.walkInCustomerName ?? '';
  const phone = sale.walkInCustomerPhone ?? '';
  const address = sale.walkInCustomerAddress ?? '';
  if (name === '' && phone === '' && address === '') return undefined;
  return { walkIn: true, name: name || WALK_IN_CUSTOMER_LABEL, phone, address };
}

function tvaPercentOf(config: ShopConfig | undefined): number {
  const rate = config?.tvaPercentage;
  return typeof rate === 'number' && Number.isFinite(rate) ? rate : 0;
}

/** The sale's invoice data, or none when no sale has that id. Product names are today's. */
export async function loadInvoiceData(saleId: number, database: ShopDatabase = db): Promise<InvoiceData | undefined> {
  const sale = (await database.sales.get(saleId)) as (Sale & { id: number }) | undefined;
  if (!sale) return undefined;
  // Equal index keys come back in id order: the order the lines were written.
  const items = (await database.saleItems.where('saleId').equals(saleId).toArray()) as Array<SaleItem & { id: number }>;
  const products = await database.products.bulkGet(items.map((item) => item.productId));
  const itemsWithProduct = items.map((item, index) => ({
    ...item,
    productName: products[index]?.name || UNKNOWN_PRODUCT_NAME,
  }));
  const config = (await database.config.toCollection().first()) as (ShopConfig & { id: number }) | undefined;
  return {
    sale,
    invoiceCustomer: await customerOf(sale, database),
    itemsWithProduct,
    config,
    invoiceNum: formatInvoiceNumber(sale.id),
    tvaPercent: tvaPercentOf(config),
  };
}
