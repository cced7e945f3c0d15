export interface OverdueDebtAlertsProps {
  /** The frame's minute counter: each new value makes the overdue query run again. */
  refreshKey: number;
  /** Element above the whole window (below the title bar) for the settlement panel. */
  panelSlot: HTMLElement | null;
}

export { OverdueDebtAlerts } from '../debts/OverdueDebtAlerts';
