import { db, type ShopDatabase } from '../store/db';
import { formatAriary, formatDateTime, formatPlainNumber } from '../store/formatters';
import { loadInvoiceData, type InvoiceData } from './invoiceData';
import { createA4Document, DOCUMENT_COLOURS, setTextStyle, textAt, textCentred, textRight, textWrapped, type PdfDocument } from './page';
import { savePdf } from './savePdf';
import { drawShopHeader, shopNameOf } from './shopHeader';
import { drawTable, placeAfterTable } from './table';

const TOTALS_X = 190;
// The totals must end above the thank-you lines at 280 and 285 mm (8 pt texts).
const TOTALS_BOTTOM = 275;

function drawReferences(doc: PdfDocument, { sale, invoiceCustomer, invoiceNum }: InvoiceData): void {
  setTextStyle(doc, { size: 9, colour: DOCUMENT_COLOURS.grey, bold: false });
  textAt(doc, `N° FACTURE: ${invoiceNum}`, 20, 50);
  textAt(doc, `DATE: ${formatDateTime(sale.date)}`, 20, 55);
  const method = sale.isCredit ? 'DETTE CLIENT' : String(sale.paymentMethod ?? '').toUpperCase();
  textAt(doc, `MODE DE PAIEMENT: ${method}`, 20, 60);
  textAt(doc, 'CLIENT:', 140, 50);
  if (!invoiceCustomer) {
    textAt(doc, 'CLIENT DE PASSAGE', 140, 55);
    return;
  }
  setTextStyle(doc, { size: 11, colour: DOCUMENT_COLOURS.darkSlate });
  textWrapped(doc, (invoiceCustomer.name ?? '').toUpperCase(), 140, 55, 55);
  setTextStyle(doc, { size: 9, colour: DOCUMENT_COLOURS.grey });
  textWrapped(doc, `Contact: ${invoiceCustomer.phone || 'N/A'}`, 140, 63, 55);
  textWrapped(doc, `Adresse: ${invoiceCustomer.address || 'N/A'}`, 140, 68, 55);
}

function drawLines(doc: PdfDocument, { itemsWithProduct }: InvoiceData): number {
  return drawTable(doc, {
    startY: 78,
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

function drawTotals(doc: PdfDocument, { sale, tvaPercent }: InvoiceData, tableEnd: number): void {
  const withTax = tvaPercent > 0;
  // From the table end to the last baseline, plus room below it for the letters' descent.
  const height = 10 + (withTax ? 14 : 0) + (sale.isCredit ? 7 : 0) + 2;
  let y = placeAfterTable(doc, tableEnd, height, TOTALS_BOTTOM) + 10;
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

function drawFooter(doc: PdfDocument, data: InvoiceData): void {
  setTextStyle(doc, { size: 8, colour: DOCUMENT_COLOURS.lightGrey, bold: false });
  textCentred(doc, 'Merci de votre confiance !', 105, 280);
  textCentred(doc, `Facture cosmétique générée numériquement via ${shopNameOf(data.config)}`, 105, 285);
}

/** The A4 invoice of a sale, laid out from its invoice data. */
export async function buildA4Invoice(data: InvoiceData): Promise<PdfDocument> {
  const doc = await createA4Document();
  drawShopHeader(doc, data.config, { text: 'FACTURE', size: 20, bold: false });
  drawReferences(doc, data);
  const tableEnd = drawLines(doc, data);
  drawTotals(doc, data, tableEnd);
  drawFooter(doc, data);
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
