import { createA4Document, drawTable, savePdf, setTextStyle, textAt, type PdfDocument, type TableLook } from '../documents';
import { formatPlainNumber, type Product } from '../store';

type ListedProduct = Pick<Product, 'name' | 'currentStock'>;

/**
 * The table layout facility's own plain striped look, which this list keeps instead of the other
 * documents' look: 10 pt grey body, 5-point inner margins, blue head row.
 */
const LOW_STOCK_TABLE_LOOK: TableLook = {
  theme: 'striped',
  styles: {
    font: 'helvetica', fontStyle: 'normal', fontSize: 10, textColor: [80, 80, 80], fillColor: [255, 255, 255],
    cellPadding: 5 * (25.4 / 72), overflow: 'linebreak', lineWidth: 0, valign: 'top',
  },
  headStyles: { fillColor: [41, 128, 185], textColor: [255, 255, 255], fontStyle: 'bold', fontSize: 10 },
  alternateRowStyles: { fillColor: [245, 245, 245] },
};

/** The list of low stocks: its title and one table that runs on over further pages. */
export async function buildLowStockDocument(products: readonly ListedProduct[]): Promise<PdfDocument> {
  const doc = await createA4Document();
  setTextStyle(doc, { size: 16 });
  textAt(doc, 'Liste des stocks cosmétiques bas', 14, 20);
  drawTable(doc, {
    startY: 30,
    look: LOW_STOCK_TABLE_LOOK,
    columns: [{ head: 'Produit cosmétique' }, { head: 'Quantité restante' }],
    rows: products.map((product) => [String(product.name), formatPlainNumber(product.currentStock)]),
  });
  return doc;
}

/** Builds and saves "stocks-bas.pdf" from the low products as the panel shows them. */
export async function exportLowStockPdf(products: readonly ListedProduct[]): Promise<void> {
  try {
    await savePdf(await buildLowStockDocument(products), 'stocks-bas.pdf');
  } catch (error) {
    // The button has no message of its own; `savePdf` tells its own failures.
    console.error('Liste des stocks bas impossible :', error);
  }
}
