import { db, type ShopDatabase } from '../store/db';
import { formatAriary, formatDateTime, formatPlainNumber } from '../store/formatters';
import type { ShopConfig } from '../store/types';
import {
  A4_HEIGHT,
  A4_TEXT_WIDTH,
  createA4Document,
  DOCUMENT_COLOURS,
  draw,
  lineStep,
  setTextStyle,
  textRight,
  wrapText,
  type PdfDocument,
} from './page';
import { savePdf } from './savePdf';
import { drawShopHeader, shopNameOf } from './shopHeader';
import { drawTable, placeAfterTable, TABLE_MARGIN } from './table';
import { deepest, descent, drawLinesAcrossPages, TextFlow } from './textFlow';

/** One line of a supplier order. */
export interface PurchaseOrderItem {
  productName: string;
  unit: string;
  quantity: number;
  unitPrice: number;
}

/** A supplier order as the builder composes it; never stored. */
export interface PurchaseOrder {
  orderNumber: string;
  /** An invalid date when the order has no day. */
  date: Date;
  supplierName: string;
  supplierPhone: string;
  supplierAddress: string;
  notes: string;
  items: PurchaseOrderItem[];
}

// The total and the notes must end above the signature texts at 260 mm; notes longer than the
// rest of the page go on at the top of the next one, never below the page's bottom margin.
const SIGNATURE_TOP = 255;
const PAGE_BOTTOM = A4_HEIGHT - TABLE_MARGIN;
const NOTES_X = 20;
const NOTES_WIDTH = 170;
/** First baseline of notes on a page of their own. */
const PAGE_TOP = TABLE_MARGIN + 5;
/** Lines of notes that must stand under their heading on the same page. */
const LINES_WITH_HEADING = 2;

/** The lines that print: a name and a quantity above 0. */
export function printedItems(order: PurchaseOrder): PurchaseOrderItem[] {
  return order.items.filter((item) => item.productName !== '' && item.quantity > 0);
}

/** Σ quantity × unit price over the printed lines, unrounded. */
export function estimatedTotal(order: PurchaseOrder): number {
  return printedItems(order).reduce((sum, item) => sum + item.quantity * item.unitPrice, 0);
}

/** The references and the supplier side by side below the header; answers how far they pushed the table. */
function drawReferences(header: TextFlow, order: PurchaseOrder): number {
  const { doc } = header;
  const references = header.branch();
  const supplier = header.branch();
  setTextStyle(doc, { size: 9, colour: DOCUMENT_COLOURS.grey, bold: false });
  references.text(`N° BON: ${order.orderNumber}`, 20, 50, { width: 115 });
  references.text(`DATE: ${formatDateTime(order.date)}`, 20, 55, { width: 115 });
  const column = { width: 55 };
  supplier.text('FOURNISSEUR:', 140, 50, column);
  setTextStyle(doc, { size: 11, bold: true, colour: DOCUMENT_COLOURS.darkSlate });
  supplier.text((order.supplierName || 'À préciser').toUpperCase(), 140, 55, column);
  setTextStyle(doc, { size: 9, bold: false, colour: DOCUMENT_COLOURS.grey });
  if (order.supplierPhone) supplier.text(`Contact: ${order.supplierPhone}`, 140, 63, column);
  if (order.supplierAddress) supplier.text(`Adresse: ${order.supplierAddress}`, 140, 68, column);
  return deepest(references, supplier);
}

function drawLines(doc: PdfDocument, order: PurchaseOrder, top: number): number {
  return drawTable(doc, {
    startY: top,
    verticalAlign: 'middle',
    columns: [
      { head: 'Désignation', width: 70, align: 'left', headAlign: 'left' },
      { head: 'Unité', width: 24, align: 'center', headAlign: 'center' },
      { head: 'Qté', width: 18, align: 'center', headAlign: 'center' },
      { head: 'P.U achat (Ar)', width: 38, align: 'right', headAlign: 'right' },
      { head: 'Total (Ar)', width: 38, align: 'right', headAlign: 'right' },
    ],
    rows: printedItems(order).map((item) => [
      item.productName,
      item.unit || '-',
      formatPlainNumber(item.quantity),
      formatAriary(item.unitPrice),
      formatAriary(item.quantity * item.unitPrice),
    ]),
  });
}

/**
 * The notes under their heading from its baseline y, running on over further pages as needed;
 * they start on this page when the heading and their first lines fit above `bottom`, otherwise on
 * a new page with their heading. Answers the baseline of their last line.
 */
function drawNotes(doc: PdfDocument, notes: string, y: number, bottom: number): number {
  setTextStyle(doc, { size: 9, bold: false });
  const lines = wrapText(doc, notes, NOTES_WIDTH);
  const firstLinesEnd = y + 5 + (Math.min(lines.length, LINES_WITH_HEADING) - 1) * lineStep(doc) + descent(doc);
  let heading = y;
  if (firstLinesEnd > bottom) {
    doc.addPage();
    heading = PAGE_TOP;
  }
  setTextStyle(doc, { bold: true, colour: DOCUMENT_COLOURS.darkSlate });
  draw(doc, 'OBSERVATIONS:', NOTES_X, heading, 'left');
  setTextStyle(doc, { bold: false, colour: DOCUMENT_COLOURS.darkGrey });
  return drawLinesAcrossPages(doc, lines, NOTES_X, heading + 5, { top: PAGE_TOP, lastBaseline: bottom - descent(doc) });
}

/** The total and the notes below the table; answers the lowest point of the last text drawn. */
function drawTotalAndNotes(doc: PdfDocument, order: PurchaseOrder, tableEnd: number, signatureTop: number): number {
  // From the table end to the total's baseline, plus room below it for the letters' descent.
  const y = placeAfterTable(doc, tableEnd, 12, signatureTop) + 10;
  setTextStyle(doc, { size: 12, bold: true, colour: DOCUMENT_COLOURS.darkSlate });
  textRight(doc, `TOTAL ESTIMATIF: ${formatAriary(estimatedTotal(order))}`, 190, y);
  if (!order.notes) return y + descent(doc);
  // Notes that fit above the signatures keep them on the same page; longer ones may run down to
  // the page's margin, and the signatures then follow on a page of their own.
  setTextStyle(doc, { size: 9, bold: false });
  const fitsAboveSignatures = y + 15 + (wrapText(doc, order.notes, NOTES_WIDTH).length - 1) * lineStep(doc) + descent(doc) <= signatureTop;
  return drawNotes(doc, order.notes, y + 10, fitsAboveSignatures ? signatureTop : PAGE_BOTTOM) + descent(doc);
}

const footerText = (config: ShopConfig | undefined) => `Document généré via ${shopNameOf(config)}`;
const footerStyle = (doc: PdfDocument) => setTextStyle(doc, { size: 8, bold: false, colour: DOCUMENT_COLOURS.lightGrey });

/** How far the signatures and the footer rise so that a shop name that wraps keeps its last line at 285 mm. */
function footerLift(doc: PdfDocument, config: ShopConfig | undefined): number {
  footerStyle(doc);
  return (wrapText(doc, footerText(config), A4_TEXT_WIDTH).length - 1) * lineStep(doc);
}

function drawSignaturesAndFooter(doc: PdfDocument, config: ShopConfig | undefined, lift: number): void {
  const flow = new TextFlow(doc, -lift);
  setTextStyle(doc, { size: 9, bold: false, colour: DOCUMENT_COLOURS.grey });
  flow.text('Signature fournisseur', 45, 260, { align: 'center' });
  flow.line(20, 265, 70, 265);
  flow.text('Signature / cachet boutique cosmétique', 160, 260, { align: 'center' });
  flow.line(130, 265, 190, 265);
  footerStyle(doc);
  flow.text(footerText(config), 105, 285, { width: A4_TEXT_WIDTH, align: 'center' });
}

/** The A4 purchase order: shop header, supplier, lines, estimated total, notes and signatures. */
export async function buildPurchaseOrder(order: PurchaseOrder, config: ShopConfig | undefined): Promise<PdfDocument> {
  const doc = await createA4Document();
  const header = drawShopHeader(doc, config, { text: 'BON DE COMMANDE', size: 18, bold: true });
  const tableEnd = drawLines(doc, order, 78 + drawReferences(header, order));
  const lift = footerLift(doc, config);
  // Notes that run down to the signatures leave them no room: those go on the next page.
  if (drawTotalAndNotes(doc, order, tableEnd, SIGNATURE_TOP - lift) > SIGNATURE_TOP - lift) doc.addPage();
  drawSignaturesAndFooter(doc, config, lift);
  return doc;
}

export function purchaseOrderFileName(order: PurchaseOrder): string {
  return `Bon_de_commande_${order.orderNumber}_A4.pdf`;
}

/** Builds and saves a purchase order; a closed save dialog ends it without a file or an error. */
export async function printPurchaseOrder(order: PurchaseOrder, database: ShopDatabase = db): Promise<void> {
  const config = (await database.config.toCollection().first()) as ShopConfig | undefined;
  const doc = await buildPurchaseOrder(order, config);
  await savePdf(doc, purchaseOrderFileName(order));
}
