import { askConfirmation, showMessage } from '../bridge/messages';
import { db, formatAriary, ShiftStatus, useFirstRow, writeTransaction, type Shift, type ShopDatabase } from '../store';

/**
 * The open cash shift: the first of the status index equal to "OUVERT", so the lowest id when a
 * restore left several open; nothing when none is open.
 */
export function findOpenShift(database: ShopDatabase = db): Promise<Shift | undefined> {
  return database.shifts.where('status').equals(ShiftStatus.OPEN).first();
}

const isOpen = (shift: Shift) => shift.status === ShiftStatus.OPEN;

/**
 * `findOpenShift` kept current on screen: the open shift with the lowest id, or nothing; `ready`
 * is false until the shifts are read.
 */
export function useOpenShift(database: ShopDatabase = db) {
  return useFirstRow('shifts', isOpen, database);
}

/** The ten newest shifts by id, open ones included. */
export function recentShifts(database: ShopDatabase = db, count = 10): Promise<Shift[]> {
  return database.shifts.orderBy(':id').reverse().limit(count).toArray();
}

/** The opening float field: a decimal number, an empty (or unreadable) field counts as 0. */
export function openingAmount(fieldText: string): number {
  if (fieldText.trim() === '') return 0;
  const amount = Number(fieldText);
  return Number.isNaN(amount) ? 0 : amount;
}

export type OpenShiftOutcome = 'opened' | 'declined' | 'already-open' | 'failed';

/**
 * Opens a shift with the float typed in the field, after the user's yes. Whether a shift is
 * already open is checked again inside the write: the screen's view of the table may be a moment
 * old (a quick second click, another screen), and two open shifts would split the day's sales.
 */
export async function openShift(fieldText: string, database: ShopDatabase = db): Promise<OpenShiftOutcome> {
  const amount = openingAmount(fieldText);
  const confirmed = await askConfirmation(
    `Confirmer l'ouverture de la recette pour aujourd'hui avec un fond de caisse de ${formatAriary(amount)} ?`,
  );
  if (!confirmed) return 'declined';
  try {
    const opened = await writeTransaction(
      ['shifts'],
      async () => {
        if (await findOpenShift(database)) return false;
        await database.shifts.add({ openDate: new Date(), openBalance: amount, status: ShiftStatus.OPEN });
        return true;
      },
      database,
    );
    if (!opened) {
      showMessage("Une recette est déjà ouverte. Fermez-la avant d'en ouvrir une nouvelle.");
      return 'already-open';
    }
    return 'opened';
  } catch (error) {
    console.error('Failed to open shift:', error);
    showMessage("Impossible d'ouvrir la recette. Veuillez réessayer.");
    return 'failed';
  }
}

export type CloseShiftOutcome = 'closed' | 'declined' | 'not-open' | 'failed';

/**
 * Closes the shown open shift after the user's yes. A shift that was closed meanwhile (a second
 * click) is left as it is, so its closing moment is not moved.
 */
export async function closeShift(shift: Shift, database: ShopDatabase = db): Promise<CloseShiftOutcome> {
  const shiftId = shift.id;
  if (shiftId === undefined) return 'not-open';
  const confirmed = await askConfirmation(
    'Êtes-vous sûr de vouloir fermer la recette actuelle ? Aucune vente ne sera possible après cette action sans nouvelle ouverture.',
  );
  if (!confirmed) return 'declined';
  try {
    const closed = await writeTransaction(
      ['shifts'],
      async () => {
        const stored = await database.shifts.get(shiftId);
        if (stored?.status !== ShiftStatus.OPEN) return false;
        await database.shifts.update(shiftId, { closeDate: new Date(), status: ShiftStatus.CLOSED, closeBalance: 0 });
        return true;
      },
      database,
    );
    return closed ? 'closed' : 'not-open';
  } catch (error) {
    console.error('Failed to close shift:', error);
    showMessage('Impossible de fermer la recette. Veuillez réessayer.');
    return 'failed';
  }
}
