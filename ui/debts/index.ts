export { creditPaidTotal, creditRemaining } from './creditAmounts';
export {
  invalidAmountMessage,
  NO_OPEN_SHIFT_MESSAGE,
  settleDebts,
  settlementAmount,
  settlementPlan,
  type SettlementOutcome,
  type SettlementPlace,
  type SettlementPlan,
  type SettlementRequest,
} from './settlement';
export { CreditsScreen } from './CreditsScreen';
export { OverdueDebtAlerts } from './OverdueDebtAlerts';
export { overdueDebtGroups, type OverdueDebtGroup } from './overdue';
export { buildDebtSummaries, type ContactDebtSummary } from './debtLists';
export { deleteCredit, saveCredit } from './debtEntry';
