import { askConfirmation, showMessage } from '../bridge/messages';
import { adjustContactBalance } from '../contacts/balance';
import { errorText } from '../contacts/contactActions';
import {
  CreditType,
  db,
  formatPlainNumber,
  isMissing,
  isPositiveAmount,
  updateRecord,
  writeTransaction,
  type Credit,
  type ShopDatabase,
} from '../store';

/** The debt form's fields, as the inputs hold them. */
export interface DebtForm {
  /** The chosen contact's id as the select holds it; empty for none. */
  contactId: string;
  type: CreditType;
  amount: string;
  comment: string;
  /** «YYYY-MM-DD» or empty. */
  dueDay: string;
  /** «HH:MM». */
  dueTime: string;
}

export const DEFAULT_DUE_TIME = '08:00';

export const EMPTY_DEBT_FORM: DebtForm = {
  contactId: '',
  type: CreditType.CUSTOMER_CREDIT,
  amount: '',
  comment: '',
  dueDay: '',
  dueTime: DEFAULT_DUE_TIME,
};

/** The debt being edited. */
export interface DebtEdit {
  id: number;
  /**
   * Whether the form offers the amount. A debt that has a remainder of its own (settled once, or
   * restored) changes what it owes only through settlements, so its amount is shown, not offered.
   */
  amountEditable: boolean;
  /**
   * The due day and time as the form showed them when it was opened. A settlement may move the
   * stored due date while the form is open; a form whose due day was not touched leaves it alone.
   */
  dueAsOpened: Pick<DebtForm, 'dueDay' | 'dueTime'>;
}

/** Whether a debt's amount can still be edited: only while it has no remainder of its own. */
export const amountEditable = (credit: Pick<Credit, 'remainingAmount'>): boolean => isMissing(credit.remainingAmount);

const pad = (value: number) => String(value).padStart(2, '0');

/** Whether the user changed the due date: the day, or the time of a day that is set. */
export function dueChanged(form: Pick<DebtForm, 'dueDay' | 'dueTime'>, opened: Pick<DebtForm, 'dueDay' | 'dueTime'>): boolean {
  if (form.dueDay !== opened.dueDay) return true;
  return form.dueDay !== '' && form.dueTime !== opened.dueTime;
}

/**
 * The form filled from a debt: its due date as a local day and time. `contactKnown` says whether
 * its contact still exists; a lost one leaves the select on "-- Choisir un contact --".
 */
export function debtFormFor(credit: Credit, contactKnown: boolean): DebtForm {
  const due = credit.dueDate instanceof Date && !Number.isNaN(credit.dueDate.getTime()) ? credit.dueDate : undefined;
  return {
    contactId: contactKnown ? String(credit.contactId) : '',
    type: credit.type,
    amount: typeof credit.amount === 'number' ? formatPlainNumber(credit.amount) : '',
    comment: credit.description ?? '',
    dueDay: due ? `${due.getFullYear()}-${pad(due.getMonth() + 1)}-${pad(due.getDate())}` : '',
    dueTime: due ? `${pad(due.getHours())}:${pad(due.getMinutes())}` : DEFAULT_DUE_TIME,
  };
}

/** The edit of a debt, as its form is opened now. */
export function debtEditFor(credit: Credit & { id: number }, form: DebtForm): DebtEdit {
  return { id: credit.id, amountEditable: amountEditable(credit), dueAsOpened: { dueDay: form.dueDay, dueTime: form.dueTime } };
}

/**
 * The due date: the due day at the due time, local time; none without a due day, whatever the
 * time holds. A day without a time is due at the start of that day.
 */
export function dueDateOf(dueDay: string, dueTime: string): Date | undefined {
  const day = /^(\d{4})-(\d{2})-(\d{2})$/.exec(dueDay);
  if (!day) return undefined;
  const time = /^(\d{2}):(\d{2})/.exec(dueTime);
  const due = new Date(Number(day[1]), Number(day[2]) - 1, Number(day[3]), time ? Number(time[1]) : 0, time ? Number(time[2]) : 0);
  return Number.isNaN(due.getTime()) ? undefined : due;
}

export type SaveCreditOutcome = 'saved' | 'declined' | 'invalid' | 'failed';

export const INVALID_DEBT_MESSAGE = 'Veuillez choisir un contact et saisir un montant valide.';
export const AMOUNT_KEPT_MESSAGE =
  "Cette dette a reçu un règlement entre-temps : son montant n'a pas été modifié, le reste de la dette a été mis à jour.";

/**
 * The debt form's submit, after the form's own field checks: asks first, then adds a new debt
 * with its balance change, or updates the debt being edited. An edit keeps the date and status
 * stored at the moment of the write (a banner may have just settled the debt), never touches the
 * payment lines, and changes no balance.
 */
export async function saveCredit(
  form: DebtForm,
  editing: DebtEdit | null,
  database: ShopDatabase = db,
): Promise<SaveCreditOutcome> {
  const confirmed = await askConfirmation(editing ? 'Confirmer la mise à jour ?' : 'Enregistrer cette nouvelle dette ?');
  if (!confirmed) return 'declined';
  const contactId = form.contactId === '' ? NaN : Number(form.contactId);
  const amount = Number(form.amount);
  const amountOffered = editing === null || editing.amountEditable;
  // Through the money rule: an amount of a crumb would make a debt that shows 0 Ar and is never paid.
  if (Number.isNaN(contactId) || (amountOffered && (form.amount.trim() === '' || !isPositiveAmount(amount)))) {
    showMessage(INVALID_DEBT_MESSAGE);
    return 'invalid';
  }
  const dueDate = dueDateOf(form.dueDay, form.dueTime);
  try {
    const amountKept = await writeTransaction(
      ['credits', 'contacts'],
      async () => {
        if (editing) {
          const due = dueChanged(form, editing.dueAsOpened) ? { dueDate } : undefined;
          return updateCredit(database, editing.id, form, contactId, due, amountOffered ? amount : undefined);
        }
        const credit: Credit = {
          contactId,
          type: form.type,
          amount,
          originalAmount: amount,
          date: new Date(),
          status: 'PENDING',
          description: form.comment,
        };
        if (dueDate) credit.dueDate = dueDate;
        await database.credits.add(credit);
        await adjustContactBalance(database, contactId, form.type === CreditType.CUSTOMER_CREDIT ? amount : -amount);
        return false;
      },
      database,
    );
    if (amountKept) showMessage(AMOUNT_KEPT_MESSAGE);
    return 'saved';
  } catch (error) {
    console.error('Failed to save debt:', error);
    showMessage(`Impossible d'enregistrer la dette : ${errorText(error)}`);
    return 'failed';
  }
}

/** Answers whether a typed amount had to be left out because the debt was settled meanwhile. */
async function updateCredit(
  database: ShopDatabase,
  id: number,
  form: DebtForm,
  contactId: number,
  /** The due date to write; none when the user left it as it was. */
  due: { dueDate: Date | undefined } | undefined,
  amount: number | undefined,
): Promise<boolean> {
  const stored = await database.credits.get(id);
  // Deleted meanwhile: nothing to write.
  if (!stored) return false;
  const changes: Partial<Credit> = { contactId, type: form.type, description: form.comment };
  if (due) changes.dueDate = due.dueDate;
  if (isMissing(stored.status)) changes.status = 'PENDING';
  let amountKept = false;
  if (amount !== undefined) {
    if (amountEditable(stored)) {
      changes.amount = amount;
      changes.originalAmount = amount;
    } else {
      amountKept = amount !== stored.amount;
    }
  }
  await updateRecord(database.credits, id, changes);
  return amountKept;
}

/** A ledger row's delete: asks first; the contact's balance and the journal stay as they are. */
export async function deleteCredit(id: number, database: ShopDatabase = db): Promise<void> {
  const confirmed = await askConfirmation(
    "Voulez-vous vraiment supprimer cette dette ? Cela n'affectera pas le solde du contact.",
  );
  if (!confirmed) return;
  try {
    await writeTransaction(['credits'], () => database.credits.delete(id), database);
  } catch (error) {
    console.error('Failed to delete debt:', error);
    showMessage(`Impossible de supprimer la dette : ${errorText(error)}`);
  }
}
