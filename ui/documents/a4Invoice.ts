import { db, type ShopDatabase } from '../store/db';
import { formatAriary, formatDateTime, formatPlainNumber } from '../store/formatters';
import { loadInvoiceData, type InvoiceData } from './invoiceData';
import { A4_TEXT_WIDTH, createA4Document, DOCUMENT_COLOURS, lineStep, setTextStyle, textRight, wrapText, type PdfDocument } from './page';
import { savePdf } from './savePdf';
import { drawShopHeader, shopNameOf } from './shopHeader';
import { drawTable, placeAfterTable } from './table';
import { deepest, TextFlow } from './textFlow';

const TOTALS_X = 190;
// The totals must end above the thank-you lines at 280 and 285 mm (8 pt texts).
const TOTALS_BOTTOM = 275;
// The reference texts wrap short of the customer's column at x = 140.
const REFERENCES_WIDTH = 115;
const CUSTOMER_WIDTH = 55;

/** The references and the customer side by side below the header; answers how far they pushed the table. */
function drawReferences(header: TextFlow, { sale, invoiceCustomer, invoiceNum }: InvoiceData): number {
  const { doc } = header;
  const references = header.branch();
  const customer = header.branch();
  const wrapped = { width: REFERENCES_WIDTH };
  setTextStyle(doc, { size: 9, colour: DOCUMENT_COLOURS.grey, bold: false });
  references.text(`N° FACTURE: ${invoiceNum}`, 20, 50, wrapped);
  references.text(`DATE: ${formatDateTime(sale.date)}`, 20, 55, wrapped);
  const method = sale.isCredit ? 'DETTE CLIENT' : String(sale.paymentMethod ?? '').toUpperCase();
  references.text(`MODE DE PAIEMENT: ${method}`, 20, 60, wrapped);
  const column = { width: CUSTOMER_WIDTH };
  customer.text('CLIENT:', 140, 50, column);
  if (!invoiceCustomer) {
    customer.text('CLIENT DE PASSAGE', 140, 55, column);
    return deepest(references, customer);
  }
  setTextStyle(doc, { size: 11, colour: DOCUMENT_COLOURS.darkSlate });
  customer.text((invoiceCustomer.name ?? '').toUpperCase(), 140, 55, column);
  setTextStyle(doc, { size: 9, colour: DOCUMENT_COLOURS.grey });
  customer.text(`Contact: ${invoiceCustomer.phone || 'N/A'}`, 140, 63, column);
  customer.text(`Adresse: ${invoiceCustomer.address || 'N/A'}`, 140, 68, column);
  return deepest(references, customer);
}

function drawLines(doc: PdfDocument, { itemsWithProduct }: InvoiceData, top: number): number {
  return drawTable(doc, {
    startY: top,
    verticalAlign: 'middle',
    columns: [
      { head: 'Désignation', width: 86, align: 'left', headAlign: 'left' },
      { head: 'Qté', width: 18, align: 'center', headAlign: 'center' },
      { head: 'P.U (Ar)', width: 38, align: 'right', headAlign: 'right' },
      { head: 'Total (Ar)', width: 38, align: 'right', headAlign: 'right' },
    ],
    rows: itemsWithProduct.map((item) => [
      item.productName,
      formatPlainNumber(item.quantity),
      formatAriary(item.priceAtSale),
      formatAriary(item.priceAtSale * item.quantity),
    ]),
  });
}

function drawTotals(doc: PdfDocument, { sale, tvaPercent }: InvoiceData, tableEnd: number, bottom: number): void {
  const withTax = tvaPercent > 0;
  // From the table end to the last baseline, plus room below it for the letters' descent.
  const height = 10 + (withTax ? 14 : 0) + (sale.isCredit ? 7 : 0) + 2;
  let y = placeAfterTable(doc, tableEnd, height, bottom) + 10;
  setTextStyle(doc, { size: 10, colour: DOCUMENT_COLOURS.grey, bold: false });
  if (withTax) {
    const beforeTax = sale.totalAmount / (1 + tvaPercent / 100);
    textRight(doc, `TOTAL HT: ${formatAriary(beforeTax)}`, TOTALS_X, y);
    y += 6;
    textRight(doc, `TVA (${formatPlainNumber(tvaPercent)}%): ${formatAriary(sale.totalAmount - beforeTax)}`, TOTALS_X, y);
    y += 8;
  }
  setTextStyle(doc, { size: 12, colour: DOCUMENT_COLOURS.darkSlate, bold: true });
  textRight(doc, `TOTAL À PAYER: ${formatAriary(sale.totalAmount)}`, TOTALS_X, y);
  y += 7;
  if (sale.isCredit) {
    setTextStyle(doc, { size: 10, colour: DOCUMENT_COLOURS.red });
    const due = sale.paymentDate ? ` - échéance ${formatDateTime(sale.paymentDate)}` : '';
    textRight(doc, `NB: Règlement de dette${due}`, TOTALS_X, y);
  }
}

const footerStyle = (doc: PdfDocument) => setTextStyle(doc, { size: 8, colour: DOCUMENT_COLOURS.lightGrey, bold: false });
const footerText = (data: InvoiceData) => `Facture cosmétique générée numériquement via ${shopNameOf(data.config)}`;

/** How far the footer rises so that a shop name that wraps keeps its last line at 285 mm. */
function footerLift(doc: PdfDocument, data: InvoiceData): number {
  footerStyle(doc);
  return (wrapText(doc, footerText(data), A4_TEXT_WIDTH).length - 1) * lineStep(doc);
}

function drawFooter(doc: PdfDocument, data: InvoiceData, lift: number): void {
  footerStyle(doc);
  const footer = new TextFlow(doc, -lift);
  const centred = { width: A4_TEXT_WIDTH, align: 'center' } as const;
  footer.text('Merci de votre confiance !', 105, 280, centred);
  footer.text(footerText(data), 105, 285, centred);
}

/** The A4 invoice of a sale, laid out from its invoice data. */
export async function buildA4Invoice(data: InvoiceData): Promise<PdfDocument> {
  const doc = await createA4Document();
  const header = drawShopHeader(doc, data.config, { text: 'FACTURE', size: 20, bold: false });
  const tableTop = 78 + drawReferences(header, data);
  const tableEnd = drawLines(doc, data, tableTop);
  const lift = footerLift(doc, data);
  drawTotals(doc, data, tableEnd, TOTALS_BOTTOM - lift);
  drawFooter(doc, data, lift);
  return doc;
}

export function a4InvoiceFileName(data: InvoiceData): string {
  return `Facture_${data.invoiceNum}_A4.pdf`;
}

/** Builds and saves the A4 invoice of a sale; nothing at all when no sale has that id. */
export async function printA4Invoice(saleId: number, database: ShopDatabase = db): Promise<void> {
  const data = await loadInvoiceData(saleId, database);
  if (!data) return;
  const doc = await buildA4Invoice(data);
  await savePdf(doc, a4InvoiceFileName(data));
}
