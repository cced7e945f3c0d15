import {
  A4_TEXT_WIDTH,
  createA4Document,
  drawLinesAcrossPages,
  drawTable,
  savePdf,
  setTextStyle,
  textAt,
  textCentred,
  TextFlow,
  wrapText,
  type PdfDocument,
} from '../documents';
import { formatDateTime, formatPlainNumber, isoDateText, type ManualInventory } from '../store';
import { DEFAULT_INVENTORY_TITLE, inventoryFromForm, inventoryItems, lineGap, type ManualInventoryForm } from './manualInventory';
import { toFiniteNumber } from './numbers';

const NOTES_FONT_PT = 9;
const NOTES_LOWEST_MM = 270;
const SIGNATURE_Y_MM = 286;
/** First baseline of the notes on a page of their own. */
const PAGE_TOP_MM = 20;
const MM_PER_PT = 25.4 / 72;
const LINE_STEP_MM = NOTES_FONT_PT * MM_PER_PT * 1.15;
// The notes' last line keeps one line step above the signatures.
const NOTES_LAST_LINE_MM = SIGNATURE_Y_MM - LINE_STEP_MM;
const UNDERSCORES = '_'.repeat(31);

type PrintedInventory = Omit<ManualInventory, 'id' | 'createdAt'>;

/**
 * Where the notes start after a table that ends at `tableEnd` on its page: 10 mm below it and at
 * most at 270 mm. They stay on that page only when their first line clears the table and their
 * last line stays clear of the signatures; otherwise they open a new page.
 */
export function notesPlacement(tableEnd: number, lineCount: number): { newPage: boolean; y: number } {
  const y = Math.min(tableEnd + 10, NOTES_LOWEST_MM);
  const clearsTable = y - NOTES_FONT_PT * MM_PER_PT >= tableEnd;
  const clearsSignatures = y + (lineCount - 1) * LINE_STEP_MM <= NOTES_LAST_LINE_MM;
  return clearsTable && clearsSignatures ? { newPage: false, y } : { newPage: true, y: PAGE_TOP_MM };
}

/** The report of a manual inventory: its header lines, every counting line, the notes and signatures. */
export async function buildManualInventoryDocument(inventory: PrintedInventory): Promise<PdfDocument> {
  const doc = await createA4Document();
  setTextStyle(doc, { size: 17 });
  textCentred(doc, 'INVENTAIRE MANUEL', 105, 18);
  setTextStyle(doc, { size: 10 });
  const header = new TextFlow(doc);
  const wrapped = { width: A4_TEXT_WIDTH };
  header.text(`Titre : ${inventory.title || DEFAULT_INVENTORY_TITLE}`, 14, 30, wrapped);
  header.text(`Date programmée / réalisée : ${formatDateTime(inventory.date)}`, 14, 36, wrapped);
  header.text(`Responsable : ${inventory.responsible || '-'}`, 14, 42, wrapped);
  header.text(`Motif : ${inventory.reason || '-'}`, 14, 48, wrapped);

  const tableEnd = drawTable(doc, {
    startY: header.at(58),
    columns: [
      { head: 'Produit cosmétique', width: 58, headAlign: 'left' },
      { head: 'Stock théorique', width: 28, align: 'right', headAlign: 'left' },
      { head: 'Stock compté', width: 28, align: 'right', headAlign: 'left' },
      { head: 'Écart', width: 20, align: 'right', headAlign: 'left' },
      { head: 'Observation', width: 50, headAlign: 'left' },
    ],
    rows: inventoryItems(inventory).map((line) => [
      String(line.productName ?? ''),
      formatPlainNumber(toFiniteNumber(line.theoreticalQuantity)),
      formatPlainNumber(toFiniteNumber(line.countedQuantity)),
      formatPlainNumber(lineGap(line)),
      String(line.observation ?? ''),
    ]),
  });

  setTextStyle(doc, { size: NOTES_FONT_PT, bold: false, colour: [0, 0, 0] });
  const notes = wrapText(doc, `Notes : ${inventory.notes || '-'}`, 180);
  const placement = notesPlacement(tableEnd, notes.length);
  if (placement.newPage) doc.addPage();
  drawLinesAcrossPages(doc, notes, 14, placement.y, { top: PAGE_TOP_MM, lastBaseline: NOTES_LAST_LINE_MM });
  textAt(doc, `Signature responsable : ${UNDERSCORES}`, 14, SIGNATURE_Y_MM);
  textAt(doc, `Signature gérant : ${UNDERSCORES}`, 110, SIGNATURE_Y_MM);
  return doc;
}

/** Builds and saves the report of a stored inventory, or of the form as it stands (no save needed). */
export async function exportManualInventoryPdf(source: ManualInventory | ManualInventoryForm): Promise<void> {
  const inventory = 'lines' in source ? inventoryFromForm(source) : source;
  try {
    await savePdf(await buildManualInventoryDocument(inventory), `Inventaire_Manuel_${isoDateText(inventory.date)}.pdf`);
  } catch (error) {
    console.error("Rapport d'inventaire manuel impossible :", error);
  }
}
