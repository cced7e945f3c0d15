import { db, type ShopDatabase } from '../store/db';
import type { InvoiceFormat } from '../store/types';
import { printA4Invoice } from './a4Invoice';
import { getDefaultInvoiceFormat } from './invoiceFormat';
import { printThermalInvoice } from './thermalTicket';

/**
 * Prints a sale's invoice: the ticket for "THERMAL", the A4 invoice for any other format; without
 * one, the format remembered at the moment of the call. Rejects when the document cannot be built.
 */
export async function printInvoice(
  saleId: number,
  format: InvoiceFormat = getDefaultInvoiceFormat(),
  database: ShopDatabase = db,
): Promise<void> {
  if (format === 'THERMAL') await printThermalInvoice(saleId, database);
  else await printA4Invoice(saleId, database);
}
