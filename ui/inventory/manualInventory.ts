import { askConfirmation, showMessage } from '../bridge/messages';
import {
  db,
  dateFromIsoDay,
  formatDateTime,
  formatPlainNumber,
  todayIsoDate,
  writeTransaction,
  type InventoryLine,
  type ManualInventory,
  type ShopDatabase,
} from '../store';
import { toFiniteNumber } from './numbers';

export const DEFAULT_INVENTORY_TITLE = 'Inventaire manuel';

/** A counting line of the form; `id` only tells the lines apart on the screen. */
export interface CountLine {
  id: string;
  productName: string;
  theoreticalQuantity: number;
  countedQuantity: number;
  observation: string;
}

export interface ManualInventoryForm {
  /** «YYYY-MM-DD», empty when the field is emptied. */
  date: string;
  title: string;
  responsible: string;
  reason: string;
  notes: string;
  lines: CountLine[];
}

function lineId(): string {
  try {
    if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  } catch {
    // No secure context: fall through to the clock.
  }
  return `${Date.now()}${Math.random()}`;
}

/** A blank counting line. */
export function newCountLine(): CountLine {
  return { id: lineId(), productName: '', theoreticalQuantity: 0, countedQuantity: 0, observation: '' };
}

/** The form as the screen opens and after a save. */
export function initialManualInventoryForm(): ManualInventoryForm {
  return { date: todayIsoDate(), title: DEFAULT_INVENTORY_TITLE, responsible: '', reason: '', notes: '', lines: [newCountLine()] };
}

/**
 * The form's lines as stored, trimmed, keeping only those that carry something: a name, a
 * positive quantity or an observation. A line with only negative quantities is dropped.
 */
export function collectCountLines(lines: readonly CountLine[]): InventoryLine[] {
  const collected: InventoryLine[] = [];
  for (const line of lines) {
    const item: InventoryLine = {
      productName: line.productName.trim(),
      theoreticalQuantity: toFiniteNumber(line.theoreticalQuantity),
      countedQuantity: toFiniteNumber(line.countedQuantity),
      observation: line.observation.trim(),
    };
    if (item.productName !== '' || item.countedQuantity > 0 || item.theoreticalQuantity > 0 || item.observation !== '') {
      collected.push(item);
    }
  }
  return collected;
}

/** The record the form stands for at this moment (its date at 00:00 UTC). */
export function inventoryFromForm(form: ManualInventoryForm, now: Date = new Date()): Omit<ManualInventory, 'id'> {
  return {
    date: dateFromIsoDay(form.date),
    title: form.title.trim() || DEFAULT_INVENTORY_TITLE,
    responsible: form.responsible.trim(),
    reason: form.reason.trim(),
    notes: form.notes.trim(),
    items: collectCountLines(form.lines),
    createdAt: now,
  };
}

export type SaveOutcome = 'saved' | 'refused' | 'declined' | 'failed';

/** Saves the form as a new manual inventory after the user's yes; the caller resets the form on 'saved'. */
export async function saveManualInventory(form: ManualInventoryForm, database: ShopDatabase = db): Promise<SaveOutcome> {
  // The date field's own validation refuses an empty date first; nothing is asked or written.
  if (form.date === '' || Number.isNaN(dateFromIsoDay(form.date).getTime())) return 'refused';
  if (collectCountLines(form.lines).length === 0) {
    showMessage('Ajoutez au moins une ligne produit cosmétique dans l’inventaire manuel.');
    return 'refused';
  }
  if (!(await askConfirmation('Enregistrer cet inventaire manuel ?'))) return 'declined';
  try {
    await writeTransaction(['manualInventories'], () => database.manualInventories.add(inventoryFromForm(form)), database);
  } catch (error) {
    console.error('Enregistrement de l’inventaire manuel impossible :', error);
    return 'failed';
  }
  showMessage('Inventaire manuel enregistré.');
  return 'saved';
}

/** Deletes a stored manual inventory after the user's yes. */
export async function deleteManualInventory(id: number, database: ShopDatabase = db): Promise<void> {
  if (!(await askConfirmation('Supprimer cet inventaire manuel ?'))) return;
  try {
    await writeTransaction(['manualInventories'], () => database.manualInventories.delete(id), database);
  } catch (error) {
    console.error('Suppression de l’inventaire manuel impossible :', error);
  }
}

/** The gap of a line: counted − theoretical, both as finite numbers. */
export function lineGap(line: Pick<InventoryLine, 'countedQuantity' | 'theoreticalQuantity'>): number {
  return toFiniteNumber(line.countedQuantity) - toFiniteNumber(line.theoreticalQuantity);
}

/** The lines of a stored record; an old record may have none. */
export function inventoryItems(record: Pick<ManualInventory, 'items'>): readonly InventoryLine[] {
  return Array.isArray(record.items) ? record.items : [];
}

/** The texts a history search looks into, each lower-cased; the notes are not searched. */
export function historySearchTexts(record: ManualInventory): string[] {
  const lines = inventoryItems(record)
    .map((line) =>
      [
        line.productName ?? '',
        formatPlainNumber(toFiniteNumber(line.countedQuantity)),
        formatPlainNumber(toFiniteNumber(line.theoreticalQuantity)),
        line.observation ?? '',
      ].join(' '),
    )
    .join(' ');
  return [formatDateTime(record.date), record.title ?? '', record.responsible ?? '', record.reason ?? '', lines].map((text) =>
    String(text).toLowerCase(),
  );
}

/** Whether a record matches the history search: one of its texts holds the trimmed, lower-cased query. */
export function matchesHistorySearch(query: string, texts: readonly string[]): boolean {
  const needle = query.trim().toLowerCase();
  return needle === '' || texts.some((text) => text.includes(needle));
}
