import { askConfirmation, showMessage } from '../bridge/messages';
import { ContactType, db, storeFailureText, writeTransaction, type Contact, type ShopDatabase } from '../store';

export interface ContactForm {
  name: string;
  type: ContactType;
  phone: string;
  address: string;
}

export const EMPTY_CONTACT_FORM: ContactForm = { name: '', type: ContactType.CUSTOMER, phone: '', address: '' };

/** What the screen does with its form after a save: empty and hide it only when it was saved. */
export type SaveContactOutcome = 'saved' | 'declined' | 'failed';

/**
 * The error's own message, or the error as text when it carries none; French words instead for the
 * common store failures (a full disk, a closed database, one replaced or deleted elsewhere).
 */
export const errorText = storeFailureText;

/**
 * Writes an edit. The balance is left out of the update: other screens (a settlement from the
 * overdue alerts, a credit sale) may have moved it since the form was opened, and writing back the
 * figure read then would undo their change. Only a contact that has no balance at all gets 0.
 */
async function updateContact(database: ShopDatabase, contactId: number, form: ContactForm): Promise<void> {
  await writeTransaction(
    ['contacts'],
    async () => {
      const stored = await database.contacts.get(contactId);
      if (!stored) return;
      const changes: Partial<Contact> = { ...form };
      if (stored.balance === undefined || stored.balance === null) changes.balance = 0;
      await database.contacts.update(contactId, changes);
    },
    database,
  );
}

/**
 * The contact form's submit: asks first, then adds a new contact (balance 0) or updates the one
 * being edited. Name, telephone and address are stored as typed, untrimmed.
 */
export async function saveContact(
  form: ContactForm,
  editingId: number | null,
  database: ShopDatabase = db,
): Promise<SaveContactOutcome> {
  const question =
    editingId !== null ? 'Confirmer la modification de ce contact ?' : 'Souhaitez-vous enregistrer ce nouveau contact ?';
  if (!(await askConfirmation(question))) return 'declined';
  const record: ContactForm = { name: form.name, type: form.type, phone: form.phone, address: form.address };
  try {
    if (editingId !== null) await updateContact(database, editingId, record);
    else await writeTransaction(['contacts'], () => database.contacts.add({ ...record, balance: 0 }), database);
    return 'saved';
  } catch (error) {
    console.error('Failed to save contact:', error);
    showMessage(`Impossible d'enregistrer le contact : ${errorText(error)}`);
    return 'failed';
  }
}

/** A card's delete: asks first, then removes the contact alone; its sales and debts keep its id. */
export async function deleteContact(contactId: number, database: ShopDatabase = db): Promise<void> {
  const confirmed = await askConfirmation(
    'Êtes-vous sûr de vouloir supprimer définitivement ce contact ? Cela ne supprimera pas ses transactions historiques mais il ne sera plus sélectionnable.',
  );
  if (!confirmed) return;
  try {
    await writeTransaction(['contacts'], () => database.contacts.delete(contactId), database);
    console.log(`Contact ${contactId} deleted successfully`);
  } catch (error) {
    showMessage(`Erreur de base de données : ${errorText(error)}`);
    console.error('Critical: Failed to delete contact:', error);
  }
}
