import { createA4Document, drawTable, savePdf, setTextStyle, textAt, textCentred, type PdfDocument } from '../documents';
import { formatDateTime, formatPlainNumber, todayIsoDate } from '../store';
import type { AutomaticInventoryRow } from './automaticInventory';

/** The report of the rows shown, headed by the moment it is made; the rows keep their own moment. */
export async function buildAutomaticInventoryDocument(rows: readonly AutomaticInventoryRow[], now: Date = new Date()): Promise<PdfDocument> {
  const doc = await createA4Document();
  setTextStyle(doc, { size: 17 });
  textCentred(doc, 'INVENTAIRE AUTOMATIQUE', 105, 18);
  setTextStyle(doc, { size: 10 });
  textAt(doc, `Date du jour : ${formatDateTime(now)}`, 14, 30);
  textAt(doc, `Nombre de produits cosmétiques : ${rows.length}`, 14, 36);
  drawTable(doc, {
    startY: 45,
    columns: [
      { head: 'Date du jour', width: 35, headAlign: 'left' },
      { head: 'Produits cosmétiques', width: 85, headAlign: 'left' },
      { head: 'Nombres', width: 28, align: 'right', headAlign: 'left' },
      { head: 'Unité', width: 32, headAlign: 'left' },
    ],
    rows: rows.map((row) => [formatDateTime(row.date), row.productName, formatPlainNumber(row.quantity), row.unit]),
  });
  return doc;
}

/** Builds and saves the report, named after today's UTC day. */
export async function exportAutomaticInventoryPdf(rows: readonly AutomaticInventoryRow[]): Promise<void> {
  try {
    await savePdf(await buildAutomaticInventoryDocument(rows), `Inventaire_Automatique_${todayIsoDate()}.pdf`);
  } catch (error) {
    console.error("Rapport d'inventaire automatique impossible :", error);
  }
}
