// Documents: every PDF of the program is built with these helpers and saved through `savePdf`.
// The PDF writer loads with the first document (dynamic import), never with the start-up script.

/** Saves a finished document: the shell's save dialog and byte write, a download outside the shell. */
export { savePdf, pdfFileName, PDF_SAVE_FAILED_MESSAGE } from './savePdf';
/** The remembered invoice format: read ("A4" unless "THERMAL" is stored), store, forget. */
export { getDefaultInvoiceFormat, setDefaultInvoiceFormat, clearDefaultInvoiceFormat } from './invoiceFormat';
/** Prints a sale's invoice in the given or remembered format; rejects when it cannot be built. */
export { printInvoice } from './printInvoice';
/** Everything an invoice shows, with its customer and product-name fallbacks. */
export { loadInvoiceData, UNKNOWN_PRODUCT_NAME } from './invoiceData';
export type { InvoiceData, InvoiceCustomer, InvoiceLine, WalkInCustomer } from './invoiceData';
/** The table look of the A4 invoice, the purchase order and the inventory reports. */
export { DOCUMENT_TABLE_STYLE, TABLE_MARGIN } from './table';
/** Draws a table at its top edge (fixed widths, head row repeated) and answers the table end. */
export { drawTable } from './table';
export type { DocumentTable, TableColumn, TableLook } from './table';
/** Where a block after a table begins: the table end, or the top of a new page when it does not fit. */
export { placeAfterTable } from './table';
/** A new A4 portrait document (Helvetica 16 pt, black), the writer loaded on first need. */
export { createA4Document } from './page';
/** A new one-page document of its own size in millimetres. */
export { createDocumentOfSize } from './page';
/** Font size, weight and colour for the texts that follow. */
export { setTextStyle } from './page';
/** Text with its baseline at y: starting at x, centred on x, ending at x. */
export { textAt, textCentred, textRight } from './page';
/** Text wrapped within a width, lines 1.15 × the font size apart; `wrapText` gives the lines alone. */
export { textWrapped, wrapText, lineStep } from './page';
/** Blocks that grow with their wrapped texts, and lines that run on over pages. */
export { TextFlow, deepest, drawLinesAcrossPages } from './textFlow';
/** The form in which the documents' font prints a text. */
export { printableText } from './printable';
/** A straight line 0.2 mm wide, black. */
export { drawLine } from './page';
/** The documents' colours and page size. */
export { DOCUMENT_COLOURS, A4_WIDTH, A4_HEIGHT, A4_TEXT_WIDTH } from './page';
export type { PdfDocument, Rgb, TextStyle } from './page';
/** The A4 shop header (logo rules, title, name, address, telephone) and the shop-name fallback. */
export { drawShopHeader, shopNameOf, shopAddressOf, logoImageType } from './shopHeader';
export type { HeaderTitle } from './shopHeader';
/** The supplier purchase order: its record types and its A4 document, built and saved. */
export { printPurchaseOrder, estimatedTotal } from './purchaseOrderDocument';
export type { PurchaseOrder, PurchaseOrderItem } from './purchaseOrderDocument';
