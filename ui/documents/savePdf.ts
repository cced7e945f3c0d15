import type { DialogFilter } from '../bridge/host/dialog';
import { showMessage } from '../bridge/messages';
import { isDesktopShell } from '../bridge/shell';
import type { PdfDocument } from './page';

const PDF_FILTER: DialogFilter = { name: 'Document PDF', extensions: ['pdf'] };

export const PDF_SAVE_FAILED_MESSAGE = "Impossible d'enregistrer le fichier PDF.";

/** The file name with ".pdf" appended unless it already ends so (letter for letter). */
export function pdfFileName(fileName: string): string {
  return fileName.endsWith('.pdf') ? fileName : `${fileName}.pdf`;
}

function reportFailure(failure: unknown): void {
  console.error('Enregistrement du PDF impossible :', failure);
  showMessage(PDF_SAVE_FAILED_MESSAGE);
}

/**
 * Inside the shell: the host's save dialog, then the bytes written to the chosen path; a closed
 * dialog ends it quietly. The shell has no download handling, so a failure there is told to the
 * user instead of turning into a download nobody sees. Outside the shell: a download.
 * It never rejects: a failure is shown here, not to the caller.
 */
export async function savePdf(doc: PdfDocument, fileName: string): Promise<void> {
  const name = pdfFileName(fileName);
  try {
    if (!isDesktopShell()) {
      doc.save(name);
      return;
    }
    const dialog = await import('../bridge/host/dialog');
    const path = await dialog.save({ defaultPath: name, filters: [PDF_FILTER] });
    if (typeof path !== 'string' || path === '') return;
    // Taken only now: nothing is serialised for a dialog the user closes.
    const bytes = new Uint8Array(doc.output('arraybuffer'));
    const fs = await import('../bridge/host/fs');
    await fs.writeFile(path, bytes);
  } catch (failure) {
    reportFailure(failure);
  }
}
