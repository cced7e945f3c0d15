// The frame's alert slot shows the overdue-debt banners; their props are the debts side's.
export { OverdueDebtAlerts } from '../debts/OverdueDebtAlerts';
export type { OverdueDebtAlertsProps } from '../debts/overdueTypes';
