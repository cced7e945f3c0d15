import { WALK_IN_CUSTOMER_LABEL } from '../store/constants';
import { db, type ShopDatabase } from '../store/db';
import { formatAriary, formatDateTime, formatPlainNumber } from '../store/formatters';
import { loadInvoiceData, type InvoiceData } from './invoiceData';
import {
  ariaryFigure,
  createDocumentOfSize,
  DOCUMENT_COLOURS,
  drawLine,
  setTextStyle,
  textAt,
  textCentred,
  textRight,
  textWrapped,
  type PdfDocument,
} from './page';
import { savePdf } from './savePdf';
import { shopAddressOf, shopNameOf } from './shopHeader';

export const TICKET_WIDTH = 80;
const LEFT = 4;
const CENTRE = 40;
const QUANTITY_RIGHT = 43;
const PRICE_RIGHT = 59;
const TOTAL_RIGHT = 76;

/** 150 mm up to 4 lines (3 on credit), then 8 mm more a line; one page whatever the count. */
export function ticketHeight(lineCount: number, isCredit: boolean): number {
  return Math.max(150, 112 + 8 * Math.max(lineCount, 1) + (isCredit ? 12 : 0));
}

function separator(doc: PdfDocument, y: number): void {
  drawLine(doc, LEFT, y, TOTAL_RIGHT, y);
}

/**
 * The 80 mm ticket of a sale: one page whose height grows with the lines. Each step draws at the
 * running baseline and moves it by a fixed amount, so a text that wraps does not push the next.
 */
export async function buildThermalTicket(data: InvoiceData): Promise<PdfDocument> {
  const { sale, config, invoiceCustomer: customer, itemsWithProduct: lines } = data;
  const doc = await createDocumentOfSize(TICKET_WIDTH, ticketHeight(lines.length, sale.isCredit));
  const normal = (size = 7) => setTextStyle(doc, { size, bold: false });
  const bold = (size = 7) => setTextStyle(doc, { size, bold: true });
  let y = 8;

  bold(12);
  textCentred(doc, shopNameOf(config), CENTRE, y);
  y += 5;
  normal();
  textWrapped(doc, shopAddressOf(config), CENTRE, y, 70, 'center');
  y += 4;
  if (config?.shopPhone) {
    textCentred(doc, `Tel: ${config.shopPhone}`, CENTRE, y);
    y += 4;
  }
  separator(doc, y);
  y += 5;

  bold();
  textCentred(doc, 'FACTURE PAPIER THERMIQUE', CENTRE, y);
  y += 5;
  normal();
  textAt(doc, `N°: ${data.invoiceNum}`, LEFT, y);
  y += 4;
  textAt(doc, `Date: ${formatDateTime(sale.date)}`, LEFT, y);
  y += 4;
  textAt(doc, `Mode: ${sale.isCredit ? 'DETTE CLIENT' : String(sale.paymentMethod ?? '')}`, LEFT, y);
  y += 5;

  bold();
  textAt(doc, 'CLIENT', LEFT, y);
  y += 4;
  normal();
  textWrapped(doc, customer?.name || WALK_IN_CUSTOMER_LABEL, LEFT, y, 72);
  y += 4;
  if (customer?.phone) {
    textWrapped(doc, `Contact: ${customer.phone}`, LEFT, y, 72);
    y += 4;
  }
  if (customer?.address) {
    textWrapped(doc, `Adresse: ${customer.address}`, LEFT, y, 72);
    y += 5;
  }
  separator(doc, y);
  y += 4;

  bold();
  textAt(doc, 'Article', LEFT, y);
  textRight(doc, 'Qté', QUANTITY_RIGHT, y);
  textRight(doc, 'P.U', PRICE_RIGHT, y);
  textRight(doc, 'Total', TOTAL_RIGHT, y);
  y += 3;
  separator(doc, y);
  y += 4;

  normal();
  for (const line of lines) {
    textWrapped(doc, line.productName, LEFT, y, 35);
    textRight(doc, formatPlainNumber(line.quantity), QUANTITY_RIGHT, y);
    textRight(doc, ariaryFigure(line.priceAtSale), PRICE_RIGHT, y);
    textRight(doc, ariaryFigure(line.priceAtSale * line.quantity), TOTAL_RIGHT, y);
    y += 8;
  }
  separator(doc, y);
  y += 6;

  bold(10);
  textAt(doc, 'TOTAL', LEFT, y);
  textRight(doc, formatAriary(sale.totalAmount), TOTAL_RIGHT, y);
  y += 6;
  if (sale.isCredit) {
    setTextStyle(doc, { size: 7, bold: true, colour: DOCUMENT_COLOURS.red });
    const due = sale.paymentDate ? ` - échéance ${formatDateTime(sale.paymentDate)}` : '';
    textWrapped(doc, `Dette client${due}`, LEFT, y, 72);
    y += 6;
  }
  setTextStyle(doc, { size: 7, bold: false, colour: DOCUMENT_COLOURS.black });
  textCentred(doc, 'Merci de votre confiance !', CENTRE, y);
  return doc;
}

export function thermalTicketFileName(data: InvoiceData): string {
  return `Facture_${data.invoiceNum}_Thermique.pdf`;
}

/** Builds and saves the ticket of a sale; nothing at all when no sale has that id. */
export async function printThermalInvoice(saleId: number, database: ShopDatabase = db): Promise<void> {
  const data = await loadInvoiceData(saleId, database);
  if (!data) return;
  const doc = await buildThermalTicket(data);
  await savePdf(doc, thermalTicketFileName(data));
}
