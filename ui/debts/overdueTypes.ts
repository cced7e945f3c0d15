// The types that the frame's alert slot, the overdue banners and their settlement panel share.
// They live apart from all three so that the frame imports the screens and nothing imports back.
import type { Credit } from '../store';
import type { OverdueDebtGroup } from './overdue';

/** A group of overdue debts as read from the store, ids included. */
export type OverdueGroup = OverdueDebtGroup<Credit & { id: number }>;

export interface OverdueDebtAlertsProps {
  /** The frame's minute counter: each new value makes the overdue query run again. */
  refreshKey: number;
  /** Element above the whole window (below the title bar) for the settlement panel. */
  panelSlot: HTMLElement | null;
}
