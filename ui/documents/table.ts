// Tables of the documents, drawn by the writer's table layout facility: 40-point margins, fixed
// column widths kept even past the right margin, the head row repeated on continuation pages.
import type { CellDef, HAlignType, Styles, ThemeType, UserOptions, VAlignType } from 'jspdf-autotable';
import { loadedPdfWriter, MM_PER_POINT, type PdfDocument } from './page';
import { printableText } from './printable';

/** The tables' margin on every side: 40 points. */
export const TABLE_MARGIN = 40 * MM_PER_POINT;

export interface TableLook {
  theme: ThemeType;
  styles: Partial<Styles>;
  headStyles: Partial<Styles>;
  alternateRowStyles: Partial<Styles>;
}

/**
 * The look of the A4 invoice, the purchase order and the inventory reports: striped, 9 pt body in
 * grey 80 on white with every other row (the first included) light grey, 3 mm inner margins,
 * wrapped text, no borders, head row dark slate with white bold text.
 */
export const DOCUMENT_TABLE_STYLE: Readonly<TableLook> = Object.freeze<TableLook>({
  theme: 'striped',
  styles: {
    font: 'helvetica',
    fontStyle: 'normal',
    fontSize: 9,
    textColor: [80, 80, 80],
    fillColor: [255, 255, 255],
    cellPadding: 3,
    overflow: 'linebreak',
    lineWidth: 0,
    valign: 'top',
  },
  headStyles: { fillColor: [30, 41, 59], textColor: [255, 255, 255], fontStyle: 'bold', fontSize: 9 },
  alternateRowStyles: { fillColor: [245, 245, 245] },
});

export interface TableColumn {
  head: string;
  /** Millimetres, kept exactly; without one the column shares what is left between the margins. */
  width?: number;
  /** Of the body cells; default left. */
  align?: HAlignType;
  /** Of the head cell; default the head style's. */
  headAlign?: HAlignType;
}

export interface DocumentTable {
  /** Top edge of the table on the current page. */
  startY: number;
  columns: readonly TableColumn[];
  rows: ReadonlyArray<readonly string[]>;
  /** Vertical place of every cell's text; default the look's (top). */
  verticalAlign?: VAlignType;
  look?: Readonly<TableLook>;
}

/**
 * Draws a table from `startY`, continuing on new pages as needed, and answers the table end: the
 * bottom edge of its last row, on the page where it ends (the document's current page afterwards).
 */
export function drawTable(doc: PdfDocument, table: DocumentTable): number {
  const look = table.look ?? DOCUMENT_TABLE_STYLE;
  const valign = table.verticalAlign ? { valign: table.verticalAlign } : {};
  const head: CellDef[] = table.columns.map((column) => ({
    content: printableText(column.head),
    styles: column.headAlign ? { halign: column.headAlign } : {},
  }));
  const columnStyles: UserOptions['columnStyles'] = {};
  table.columns.forEach((column, index) => {
    const style: Partial<Styles> = { halign: column.align ?? 'left' };
    if (column.width !== undefined) style.cellWidth = column.width;
    columnStyles[index] = style;
  });
  // Fixed widths are carried by the body cells; when all of them are fixed the table is exactly
  // as wide as their sum (the facility would otherwise complain that it cannot stretch them).
  const widths = table.columns.map((column) => column.width);
  const allFixed = table.rows.length > 0 && widths.every((width) => width !== undefined);
  const options: UserOptions = {
    theme: look.theme,
    startY: table.startY,
    margin: TABLE_MARGIN,
    showHead: 'everyPage',
    // A row that fits on a page is never cut in two; only a row taller than a page is.
    rowPageBreak: 'avoid',
    tableWidth: allFixed ? widths.reduce<number>((sum, width) => sum + (width ?? 0), 0) : 'auto',
    styles: { ...look.styles, ...valign },
    headStyles: { ...look.headStyles, ...valign },
    alternateRowStyles: look.alternateRowStyles,
    columnStyles,
    head: [head],
    body: table.rows.map((row) => row.map(printableText)),
  };
  loadedPdfWriter().autoTable(doc, options);
  return (doc as unknown as { lastAutoTable: { finalY: number } }).lastAutoTable.finalY;
}

/**
 * Where a block that follows a table begins: at the table end when the block, `height` mm tall
 * from there, ends above `bottom`; otherwise at the top margin of a new page, so that totals, notes
 * and signatures never print over a table that runs long or below the page's margin. Texts that
 * may run longer than a page are laid over pages by their own flow.
 */
export function placeAfterTable(doc: PdfDocument, tableEnd: number, height: number, bottom: number): number {
  if (tableEnd + height <= bottom) return tableEnd;
  doc.addPage();
  return TABLE_MARGIN;
}
