export { findOpenShift, useOpenShift, openShift, closeShift, recentShifts } from './shifts';
export {
  addFinancialTransaction,
  filterJournal,
  journalOrder,
  isInPeriod,
  journalTotals,
  loadJournal,
  JOURNAL_PERIODS,
  type JournalPeriod,
} from './journal';
export { ShiftScreen } from './ShiftScreen';
export { AccountingScreen } from './AccountingScreen';
