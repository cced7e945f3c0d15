import { db, type ShopDatabase } from '../store/db';
import { formatAriary, formatDateTime, formatPlainNumber } from '../store/formatters';
import type { ShopConfig } from '../store/types';
import {
  A4_HEIGHT,
  createA4Document,
  DOCUMENT_COLOURS,
  drawLine,
  lineStep,
  setTextStyle,
  textAt,
  textCentred,
  textRight,
  textWrapped,
  wrapText,
  type PdfDocument,
} from './page';
import { savePdf } from './savePdf';
import { drawShopHeader, shopNameOf } from './shopHeader';
import { drawTable, placeAfterTable, TABLE_MARGIN } from './table';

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

// The total and the notes must end above the signature texts at 260 mm; notes longer than a page
// go on at the top of the next one rather than past the bottom edge.
const SIGNATURE_TOP = 255;
const NOTES_BOTTOM = A4_HEIGHT - TABLE_MARGIN;

/** The lines that print: a name and a quantity above 0. */
export function printedItems(order: PurchaseOrder): PurchaseOrderItem[] {
  return order.items.filter((item) => item.productName !== '' && item.quantity > 0);
}

/** Σ quantity × unit price over the printed lines, unrounded. */
export function estimatedTotal(order: PurchaseOrder): number {
  return printedItems(order).reduce((sum, item) => sum + item.quantity * item.unitPrice, 0);
}

function drawReferences(doc: PdfDocument, order: PurchaseOrder): void {
  setTextStyle(doc, { size: 9, colour: DOCUMENT_COLOURS.grey, bold: false });
  textAt(doc, `N° BON: ${order.orderNumber}`, 20, 50);
  textAt(doc, `DATE: ${formatDateTime(order.date)}`, 20, 55);
  textAt(doc, 'FOURNISSEUR:', 140, 50);
  setTextStyle(doc, { size: 11, bold: true, colour: DOCUMENT_COLOURS.darkSlate });
  textWrapped(doc, (order.supplierName || 'À préciser').toUpperCase(), 140, 55, 55);
  setTextStyle(doc, { size: 9, bold: false, colour: DOCUMENT_COLOURS.grey });
  if (order.supplierPhone) textWrapped(doc, `Contact: ${order.supplierPhone}`, 140, 63, 55);
  if (order.supplierAddress) textWrapped(doc, `Adresse: ${order.supplierAddress}`, 140, 68, 55);
}

function drawLines(doc: PdfDocument, order: PurchaseOrder): number {
  return drawTable(doc, {
    startY: 78,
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

/** Note lines from a first baseline at y, going on at the top of new pages; answers the last baseline. */
function drawNoteLines(doc: PdfDocument, lines: readonly string[], y: number): number {
  const step = lineStep(doc);
  lines.forEach((line, index) => {
    if (index > 0) y += step;
    if (y > NOTES_BOTTOM) {
      doc.addPage();
      y = TABLE_MARGIN + 5;
    }
    textAt(doc, line, 20, y);
  });
  return y;
}

/** The total and the notes below the table; answers the baseline of the last text drawn. */
function drawTotalAndNotes(doc: PdfDocument, order: PurchaseOrder, tableEnd: number): number {
  setTextStyle(doc, { size: 9, bold: false });
  const noteLines = order.notes ? wrapText(doc, order.notes, 170) : [];
  // From the table end to the last baseline, plus room below it for the letters' descent.
  const height = 10 + (noteLines.length > 0 ? 15 + (noteLines.length - 1) * lineStep(doc) : 0) + 2;
  let y = placeAfterTable(doc, tableEnd, height, SIGNATURE_TOP) + 10;
  setTextStyle(doc, { size: 12, bold: true, colour: DOCUMENT_COLOURS.darkSlate });
  textRight(doc, `TOTAL ESTIMATIF: ${formatAriary(estimatedTotal(order))}`, 190, y);
  if (noteLines.length === 0) return y;
  y += 10;
  setTextStyle(doc, { size: 9 });
  textAt(doc, 'OBSERVATIONS:', 20, y);
  y += 5;
  setTextStyle(doc, { bold: false, colour: DOCUMENT_COLOURS.darkGrey });
  return drawNoteLines(doc, noteLines, y);
}

function drawSignaturesAndFooter(doc: PdfDocument, config: ShopConfig | undefined): void {
  setTextStyle(doc, { size: 9, bold: false, colour: DOCUMENT_COLOURS.grey });
  textCentred(doc, 'Signature fournisseur', 45, 260);
  drawLine(doc, 20, 265, 70, 265);
  textCentred(doc, 'Signature / cachet boutique cosmétique', 160, 260);
  drawLine(doc, 130, 265, 190, 265);
  setTextStyle(doc, { size: 8, colour: DOCUMENT_COLOURS.lightGrey });
  textCentred(doc, `Document généré via ${shopNameOf(config)}`, 105, 285);
}

/** The A4 purchase order: shop header, supplier, lines, estimated total, notes and signatures. */
export async function buildPurchaseOrder(order: PurchaseOrder, config: ShopConfig | undefined): Promise<PdfDocument> {
  const doc = await createA4Document();
  drawShopHeader(doc, config, { text: 'BON DE COMMANDE', size: 18, bold: true });
  drawReferences(doc, order);
  const tableEnd = drawLines(doc, order);
  // Notes that run down to the signatures leave them no room: those go on the next page.
  if (drawTotalAndNotes(doc, order, tableEnd) + 2 > SIGNATURE_TOP) doc.addPage();
  drawSignaturesAndFooter(doc, config);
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
