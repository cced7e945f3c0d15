import { WALK_IN_CUSTOMER_LABEL } from '../store/constants';
import { db, type ShopDatabase } from '../store/db';
import { formatAriary, formatDateTime, formatPlainNumber } from '../store/formatters';
import { loadInvoiceData, type InvoiceData } from './invoiceData';
import { ariaryFigure, createDocumentOfSize, DOCUMENT_COLOURS, setTextStyle, type PdfDocument } from './page';
import { savePdf } from './savePdf';
import { shopAddressOf, shopNameOf } from './shopHeader';
import { TextFlow } from './textFlow';
import { textWidth } from './wrap';
import { printableText } from './printable';

export const TICKET_WIDTH = 80;
const LEFT = 4;
const CENTRE = 40;
const QUANTITY_RIGHT = 43;
const PRICE_RIGHT = 59;
const TOTAL_RIGHT = 76;
/** Texts wrap within the paper less its 4 mm margins. */
const TEXT_WIDTH = TOTAL_RIGHT - LEFT;
const NAME_WIDTH = 35;
/** Room kept between a product name and its quantity. */
const COLUMN_GAP = 1;

/**
 * 150 mm up to 4 lines (3 on credit), then 8 mm more a line, plus what wrapped texts add; one page
 * whatever the count.
 */
export function ticketHeight(lineCount: number, isCredit: boolean, wrappedExtra = 0): number {
  return Math.max(150, 112 + 8 * Math.max(lineCount, 1) + (isCredit ? 12 : 0) + wrappedExtra);
}

/**
 * Every step of the ticket, drawn at the running baseline which then moves by the step's fixed
 * amount; a text that wraps pushes the following ones down by its extra lines. Answers how far
 * the wrapped texts pushed the end of the ticket.
 */
function layTicket(flow: TextFlow, data: InvoiceData): number {
  const { doc } = flow;
  const { sale, config, invoiceCustomer: customer, itemsWithProduct: lines } = data;
  const normal = (size = 7) => setTextStyle(doc, { size, bold: false });
  const bold = (size = 7) => setTextStyle(doc, { size, bold: true });
  const centred = { width: TEXT_WIDTH, align: 'center' } as const;
  const wrapped = { width: TEXT_WIDTH };
  const separator = (y: number) => flow.line(LEFT, y, TOTAL_RIGHT, y);
  let y = 8;

  setTextStyle(doc, { size: 12, bold: true, colour: DOCUMENT_COLOURS.black });
  flow.text(shopNameOf(config), CENTRE, y, centred);
  y += 5;
  normal();
  flow.text(shopAddressOf(config), CENTRE, y, { width: 70, align: 'center' });
  y += 4;
  if (config?.shopPhone) {
    flow.text(`Tel: ${config.shopPhone}`, CENTRE, y, centred);
    y += 4;
  }
  separator(y);
  y += 5;

  bold();
  flow.text('FACTURE PAPIER THERMIQUE', CENTRE, y, centred);
  y += 5;
  normal();
  flow.text(`N°: ${data.invoiceNum}`, LEFT, y, wrapped);
  y += 4;
  flow.text(`Date: ${formatDateTime(sale.date)}`, LEFT, y, wrapped);
  y += 4;
  flow.text(`Mode: ${sale.isCredit ? 'DETTE CLIENT' : String(sale.paymentMethod ?? '')}`, LEFT, y, wrapped);
  y += 5;

  bold();
  flow.text('CLIENT', LEFT, y);
  y += 4;
  normal();
  flow.text(customer?.name || WALK_IN_CUSTOMER_LABEL, LEFT, y, wrapped);
  y += 4;
  if (customer?.phone) {
    flow.text(`Contact: ${customer.phone}`, LEFT, y, wrapped);
    y += 4;
  }
  if (customer?.address) {
    flow.text(`Adresse: ${customer.address}`, LEFT, y, wrapped);
    y += 5;
  }
  separator(y);
  y += 4;

  bold();
  flow.text('Article', LEFT, y);
  flow.text('Qté', QUANTITY_RIGHT, y, { align: 'right' });
  flow.text('P.U', PRICE_RIGHT, y, { align: 'right' });
  flow.text('Total', TOTAL_RIGHT, y, { align: 'right' });
  y += 3;
  separator(y);
  y += 4;

  normal();
  for (const line of lines) {
    const quantity = formatPlainNumber(line.quantity);
    // The name keeps its 35 mm unless a long quantity needs part of them.
    const room = QUANTITY_RIGHT - textWidth(doc, printableText(quantity)) - COLUMN_GAP - LEFT;
    const baseline = flow.at(y);
    flow.text(line.productName, LEFT, y, { width: Math.min(NAME_WIDTH, room) });
    flow.beside(quantity, QUANTITY_RIGHT, baseline, 'right');
    flow.beside(ariaryFigure(line.priceAtSale), PRICE_RIGHT, baseline, 'right');
    flow.beside(ariaryFigure(line.priceAtSale * line.quantity), TOTAL_RIGHT, baseline, 'right');
    y += 8;
  }
  separator(y);
  y += 6;

  bold(10);
  flow.text('TOTAL', LEFT, y);
  flow.text(formatAriary(sale.totalAmount), TOTAL_RIGHT, y, { align: 'right' });
  y += 6;
  if (sale.isCredit) {
    setTextStyle(doc, { size: 7, bold: true, colour: DOCUMENT_COLOURS.red });
    const due = sale.paymentDate ? ` - échéance ${formatDateTime(sale.paymentDate)}` : '';
    flow.text(`Dette client${due}`, LEFT, y, wrapped);
    y += 6;
  }
  setTextStyle(doc, { size: 7, bold: false, colour: DOCUMENT_COLOURS.black });
  flow.text('Merci de votre confiance !', CENTRE, y, centred);
  return flow.shift;
}

/**
 * The 80 mm ticket of a sale: one page whose height grows with the lines and with the texts that
 * wrap. When wrapped texts need more paper than the lines alone, the ticket is laid out again on a
 * page of the height they need.
 */
export async function buildThermalTicket(data: InvoiceData): Promise<PdfDocument> {
  const { sale, itemsWithProduct: lines } = data;
  const height = ticketHeight(lines.length, sale.isCredit);
  const doc = await createDocumentOfSize(TICKET_WIDTH, height);
  const needed = ticketHeight(lines.length, sale.isCredit, layTicket(new TextFlow(doc), data));
  if (needed !== height) {
    doc.addPage([TICKET_WIDTH, needed], 'portrait');
    doc.deletePage(1);
    layTicket(new TextFlow(doc), data);
  }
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
