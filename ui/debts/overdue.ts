import { isPositiveAmount, type Credit } from '../store';
import { creditRemaining } from './creditAmounts';
import { isDue, nameOf } from './debtLists';

export interface OverdueDebtGroup<T extends Credit = Credit> {
  contactId: number;
  /** "Inconnu" when no contact has that id. */
  contactName: string;
  totalRemaining: number;
  /** Its overdue debts: the "PARTIAL" ones by ascending id, then the "PENDING" ones by ascending id. */
  credits: T[];
}

/**
 * The contacts with overdue debts at `now`: debts "PENDING" or "PARTIAL" whose due date has come,
 * grouped per contact in ascending contact id; a contact whose overdue debts owe nothing in total
 * gets no group. `credits` must be in ascending id, as the table lists them.
 */
export function overdueDebtGroups<T extends Credit>(
  credits: readonly T[],
  names: ReadonlyMap<number, string>,
  now: Date,
): OverdueDebtGroup<T>[] {
  const groups = new Map<number, OverdueDebtGroup<T>>();
  for (const status of ['PARTIAL', 'PENDING'] as const) {
    for (const credit of credits) {
      if (credit.status !== status || !isDue(credit.dueDate, now)) continue;
      let group = groups.get(credit.contactId);
      if (!group) {
        group = { contactId: credit.contactId, contactName: nameOf(names, credit.contactId), totalRemaining: 0, credits: [] };
        groups.set(credit.contactId, group);
      }
      group.totalRemaining += creditRemaining(credit);
      group.credits.push(credit);
    }
  }
  return [...groups.values()].filter((group) => isPositiveAmount(group.totalRemaining)).sort((a, b) => a.contactId - b.contactId);
}
