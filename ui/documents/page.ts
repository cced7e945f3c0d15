// Page conventions shared by every document: millimetres from the top-left corner, texts placed
// by their baseline, Helvetica of the standard fonts (its Western set prints "é", "À", "°"; other
// characters are brought to their nearest form in it), wrapped lines 1.15 × the font size apart,
// straight lines 0.2 mm wide and black.
import type { jsPDF } from 'jspdf';
import { formatAriary } from '../store/formatters';
import { printableText } from './printable';
import { wrapLines } from './wrap';
import * as writer from './writer';

export type PdfDocument = jsPDF;
type PdfWriter = typeof writer;

export type Rgb = readonly [number, number, number];

/** The colours the documents use. */
export const DOCUMENT_COLOURS = {
  darkSlate: [30, 41, 59],
  grey: [100, 116, 139],
  lightGrey: [148, 163, 184],
  darkGrey: [71, 85, 105],
  red: [220, 38, 38],
  black: [0, 0, 0],
} as const satisfies Record<string, Rgb>;

export const A4_WIDTH = 210;
export const A4_HEIGHT = 297;
/** The A4 documents' side margins, between which long texts wrap. */
export const A4_SIDE_MARGIN = 14;
export const A4_TEXT_WIDTH = A4_WIDTH - 2 * A4_SIDE_MARGIN;
export const LINE_HEIGHT_FACTOR = 1.15;
export const MM_PER_POINT = 25.4 / 72;

// The writer is part of the main script, so that the asset set stays the index page, the icon,
// the stylesheet, the main script, the four host command modules and the writer's three
// companions (which the writer itself loads only on demand, and no document asks for).
/** The PDF writer and its table layout facility. */
export function loadPdfWriter(): Promise<PdfWriter> {
  return Promise.resolve(writer);
}

/** The writer, for code that runs once a document exists. */
export function loadedPdfWriter(): PdfWriter {
  return writer;
}

function startDocument(doc: PdfDocument): PdfDocument {
  doc.setFont('helvetica', 'normal');
  doc.setFontSize(16);
  doc.setTextColor(0, 0, 0);
  doc.setLineWidth(0.2);
  doc.setDrawColor(0, 0, 0);
  return doc;
}

/** A new A4 portrait document in Helvetica normal 16 pt, black. */
export async function createA4Document(): Promise<PdfDocument> {
  const { jsPDF } = await loadPdfWriter();
  return startDocument(new jsPDF({ unit: 'mm', format: 'a4', orientation: 'portrait' }));
}

/** A new one-page document of its own size in millimetres (the thermal ticket). */
export async function createDocumentOfSize(width: number, height: number): Promise<PdfDocument> {
  const { jsPDF } = await loadPdfWriter();
  return startDocument(new jsPDF({ unit: 'mm', format: [width, height], orientation: 'portrait' }));
}

export interface TextStyle {
  size?: number;
  bold?: boolean;
  colour?: Rgb;
}

/** Sets what the following texts use; what is left out stays as it was. */
export function setTextStyle(doc: PdfDocument, { size, bold, colour }: TextStyle): void {
  if (size !== undefined) doc.setFontSize(size);
  if (bold !== undefined) doc.setFont('helvetica', bold ? 'bold' : 'normal');
  if (colour !== undefined) doc.setTextColor(colour[0], colour[1], colour[2]);
}

export type Align = 'left' | 'center' | 'right';

/** Draws a text, or lines already wrapped, in the form the font prints. */
export function draw(doc: PdfDocument, text: string | readonly string[], x: number, y: number, align: Align): void {
  const printable = typeof text === 'string' ? printableText(text) : text.map(printableText);
  doc.text(printable, x, y, { align, baseline: 'alphabetic', lineHeightFactor: LINE_HEIGHT_FACTOR });
}

/** The text starting at x with its baseline at y; its own line breaks start new lines. */
export function textAt(doc: PdfDocument, text: string, x: number, y: number): void {
  draw(doc, text, x, y, 'left');
}

/** Each line of the text centred on x, the first baseline at y. */
export function textCentred(doc: PdfDocument, text: string, x: number, y: number): void {
  draw(doc, text, x, y, 'center');
}

/** Each line of the text ending at x, the first baseline at y. */
export function textRight(doc: PdfDocument, text: string, x: number, y: number): void {
  draw(doc, text, x, y, 'right');
}

/** The lines of a text broken at spaces and at its own line breaks, none wider than `width` mm. */
export function wrapText(doc: PdfDocument, text: string, width: number): string[] {
  return wrapLines(doc, text, width);
}

/** The text wrapped within `width` mm from its first baseline at y, lines 1.15 × the size apart. */
export function textWrapped(doc: PdfDocument, text: string, x: number, y: number, width: number, align: Align = 'left'): void {
  draw(doc, wrapText(doc, text, width), x, y, align);
}

/** Distance in mm between two wrapped lines at the current size (4.06 mm at 10 pt). */
export function lineStep(doc: PdfDocument): number {
  return doc.getFontSize() * MM_PER_POINT * LINE_HEIGHT_FACTOR;
}

/** A straight line 0.2 mm wide, black. */
export function drawLine(doc: PdfDocument, x1: number, y1: number, x2: number, y2: number): void {
  doc.setLineWidth(0.2);
  doc.setDrawColor(0, 0, 0);
  doc.line(x1, y1, x2, y2);
}

/** `formatAriary` without its " Ar" suffix, for the ticket's figure columns. */
export function ariaryFigure(value: unknown): string {
  return formatAriary(value).replace(/ Ar$/, '');
}
