import type { ComponentType } from 'react';

export interface OverdueDebtAlertsProps {
  /** The frame's minute counter: each new value makes the overdue query run again. */
  refreshKey: number;
  /** Element above the whole window (below the title bar) for the settlement panel. */
  panelSlot: HTMLElement | null;
}

// The overdue-debt banners plug in here; until then the alert slot stays empty.
function NoOverdueDebtAlerts(_props: OverdueDebtAlertsProps) {
  return null;
}

export const OverdueDebtAlerts: ComponentType<OverdueDebtAlertsProps> = NoOverdueDebtAlerts;
