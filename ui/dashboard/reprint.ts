import { showMessage } from '../bridge/messages';
import { printInvoice } from '../documents';

/** Prints a sale's invoice again in the remembered format; a document that cannot be built is told. */
export async function reprintInvoice(saleId: number): Promise<void> {
  try {
    await printInvoice(saleId);
  } catch (error) {
    console.error('Réédition de la facture impossible :', error);
    showMessage('Impossible de générer la facture PDF.');
  }
}
