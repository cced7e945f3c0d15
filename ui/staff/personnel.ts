import { askConfirmation, showMessage } from '../bridge/messages';
import {
  db,
  isUnset,
  storeFailureText,
  updateRecord,
  writeTransaction,
  type PersonnelMember,
  type ShopDatabase,
} from '../store';
import { PERSONNEL_ROLES } from './roles';

/** The staff form's six fields, as typed. */
export interface PersonnelFormValues {
  firstName: string;
  lastName: string;
  poste: string;
  cin: string;
  phone: string;
  address: string;
}

export type StoredMember = PersonnelMember & { id: number };

export function formValuesOf(member?: PersonnelMember): PersonnelFormValues {
  if (!member) return { firstName: '', lastName: '', poste: PERSONNEL_ROLES[0], cin: '', phone: '', address: '' };
  const text = (value: unknown) => (typeof value === 'string' ? value : '');
  return {
    firstName: text(member.firstName),
    lastName: text(member.lastName),
    poste: text(member.poste),
    cin: text(member.cin),
    phone: text(member.phone),
    address: text(member.address),
  };
}

/** What became of a submit: written, declined at the question, or stopped with the form's error line. */
export type SaveMemberOutcome = { saved: true } | { saved: false; error?: string };

export const MEMBER_GONE_ERROR = 'Ce membre n’existe plus : il a été supprimé pendant la modification.';

/**
 * The staff form's submit: checks the names and the address, asks, then adds the member or
 * updates `existing`. Texts are stored trimmed; an empty CIN or telephone is left out (and
 * removed from an edited record); `createdAt` stays that of the first save.
 */
export async function savePersonnelMember(
  values: PersonnelFormValues,
  existing: PersonnelMember | undefined,
  database: ShopDatabase = db,
): Promise<SaveMemberOutcome> {
  const firstName = values.firstName.trim();
  const lastName = values.lastName.trim();
  const address = values.address.trim();
  if (firstName === '' || lastName === '') return { saved: false, error: 'Le prénom et le nom sont obligatoires.' };
  if (address === '') return { saved: false, error: "L'adresse est obligatoire." };
  const editing = existing?.id !== undefined;
  const question = editing ? 'Confirmer la modification ?' : "Confirmer l'ajout de ce membre du personnel ?";
  if (!(await askConfirmation(question))) return { saved: false };

  const cin = values.cin.trim();
  const phone = values.phone.trim();
  const createdAt = existing && !isUnset(existing.createdAt) ? existing.createdAt : new Date();
  const fields = { firstName, lastName, poste: values.poste, cin: cin || undefined, phone: phone || undefined, address, createdAt };
  try {
    if (editing) {
      if ((await updateRecord(database.personnel, existing.id!, fields)) === 0) {
        return { saved: false, error: MEMBER_GONE_ERROR };
      }
    } else {
      const record: PersonnelMember = { firstName, lastName, poste: values.poste, address, createdAt };
      if (cin) record.cin = cin;
      if (phone) record.phone = phone;
      await writeTransaction(['personnel'], () => database.personnel.add(record), database);
    }
  } catch (error) {
    console.error('Enregistrement du membre impossible :', error);
    return { saved: false, error: `Erreur lors de l'enregistrement : ${storeFailureText(error)}` };
  }
  return { saved: true };
}

/** A row's delete: asks with the member's names, then removes the record. Answers whether it did. */
export async function deletePersonnelMember(member: StoredMember, database: ShopDatabase = db): Promise<boolean> {
  const question = `Supprimer "${member.firstName} ${member.lastName}" ? Cette action est irréversible.`;
  if (!(await askConfirmation(question))) return false;
  try {
    await writeTransaction(['personnel'], () => database.personnel.delete(member.id), database);
    return true;
  } catch (error) {
    console.error('Suppression du membre impossible :', error);
    showMessage('Erreur lors de la suppression du membre du personnel.');
    return false;
  }
}

const byLastName = new Intl.Collator();

/** Members by last name in the page's locale; equal names keep their order of `id`. */
export function sortMembers(members: readonly StoredMember[]): StoredMember[] {
  return [...members].sort((a, b) => byLastName.compare(String(a.lastName ?? ''), String(b.lastName ?? '')));
}
