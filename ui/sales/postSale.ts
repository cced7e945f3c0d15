// The posting as the user starts it: the button's conditions again at the moment of the click,
// the question, the transaction, then the remembered format and the invoice.
import { askConfirmation, showMessage } from '../bridge/messages';
import { printInvoice, setDefaultInvoiceFormat } from '../documents';
import { db, type InvoiceFormat, type Shift, type ShopDatabase } from '../store';
import { lacksCreditCustomer, type InvoiceChoice, type SaleDraft } from './saleDraft';
import { SaleRefusal, writeSale } from './posting';

export const NO_SHIFT_MESSAGE = "Veuillez d'abord ouvrir une recette.";
export const CREDIT_CUSTOMER_MESSAGE =
  'Veuillez saisir au moins le nom du client de passage pour activer le dette client.';
export const CONFIRM_SALE_QUESTION = 'Souhaitez-vous valider cette vente et enregistrer la transaction ?';
export const SALE_FAILED_MESSAGE = 'Erreur lors de la validation de la vente.';
export const PRINT_AFTER_SALE_FAILED_MESSAGE =
  'La vente est enregistrée, mais la génération du PDF a échoué. Vous pouvez réessayer avec le bouton Imprimer Facture.';

/** The invoice side of a posting. */
export interface InvoiceDocuments {
  printInvoice(saleId: number, format?: InvoiceFormat): Promise<void>;
  setDefaultInvoiceFormat(format: InvoiceFormat): void;
}

const INVOICE_DOCUMENTS: InvoiceDocuments = { printInvoice, setDefaultInvoiceFormat };

export type PostSaleOutcome = { status: 'posted'; saleId: number } | { status: 'stopped' };

/** Whether the posting button may be pressed. */
export function canPost(draft: SaleDraft, shift: Shift | undefined): boolean {
  return draft.cart.length > 0 && shift?.id !== undefined && !lacksCreditCustomer(draft);
}

/**
 * Posts the draft after the user's yes and prints its invoice. `shift` is the open shift as the
 * screen shows it. A refusal or a failed transaction is shown and stores nothing; a failed
 * invoice leaves the sale posted. The caller resets its form once the sale is posted.
 */
export async function postSale(
  draft: SaleDraft,
  shift: Shift | undefined,
  invoice: InvoiceChoice,
  database: ShopDatabase = db,
  documents: InvoiceDocuments = INVOICE_DOCUMENTS,
): Promise<PostSaleOutcome> {
  const shiftId = shift?.id;
  if (shiftId === undefined) {
    showMessage(NO_SHIFT_MESSAGE);
    return { status: 'stopped' };
  }
  if (draft.cart.length === 0) return { status: 'stopped' };
  if (lacksCreditCustomer(draft)) {
    showMessage(CREDIT_CUSTOMER_MESSAGE);
    return { status: 'stopped' };
  }
  if (!(await askConfirmation(CONFIRM_SALE_QUESTION))) return { status: 'stopped' };

  let saleId: number;
  try {
    saleId = await writeSale(draft, shiftId, database);
  } catch (error) {
    console.error('Échec de la validation de la vente :', error);
    showMessage(error instanceof SaleRefusal ? error.message : SALE_FAILED_MESSAGE);
    return { status: 'stopped' };
  }

  if (invoice.remember) {
    try {
      documents.setDefaultInvoiceFormat(invoice.format);
    } catch (error) {
      console.error('Impossible de mémoriser le format de facture :', error);
    }
  }
  try {
    await documents.printInvoice(saleId, invoice.format);
  } catch (error) {
    console.error("Échec de l'impression de la facture :", error);
    showMessage(PRINT_AFTER_SALE_FAILED_MESSAGE);
  }
  return { status: 'posted', saleId };
}
