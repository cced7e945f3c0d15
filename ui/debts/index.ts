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
