// A large journal, generated the same way on every run: 200,000 entries, one every five minutes
// going back about two years from the moment of the run (sales, settlements, manual entries).
import type { FinancialTransaction } from '../../../ui/store/types';
import { picker, random } from '../common/fixtures';

export const ENTRY_COUNT = 200_000;
const STEP_MS = 5 * 60_000;

const MANUAL = ['Transport', 'Loyer', 'Bonus', 'Électricité', 'Emballages', 'Apport'];
const NAMES = ['Rasoa', 'Hery', 'Lova', 'Parfumerie Lumière', 'Cosmétiques Ivato'];

export function buildJournal(now: number): FinancialTransaction[] {
  const next = random(20261216);
  const pick = picker(next);
  const entries: FinancialTransaction[] = [];
  for (let i = 0; i < ENTRY_COUNT; i += 1) {
    const date = new Date(now - (ENTRY_COUNT - i) * STEP_MS);
    const kind = next();
    const shiftId = 1 + Math.floor(i / 150);
    if (kind < 0.65) {
      entries.push({
        date, type: 'RECETTE', amount: Math.round(next() * 300) * 100, category: 'VENTE',
        description: `Vente #${i + 1}`, referenceId: i + 1, referenceType: 'SALE', shiftId,
      });
    } else if (kind < 0.75) {
      entries.push({
        date, type: next() < 0.7 ? 'RECETTE' : 'DEPENSE', amount: Math.round(next() * 50000) + 0.5,
        category: 'CREDIT_REGLEMENT', description: `Règlement dette — ${pick(NAMES)}`, shiftId,
      });
    } else {
      entries.push({
        date, type: next() < 0.8 ? 'DEPENSE' : 'RECETTE', amount: Math.round(next() * 2000) * 50,
        category: pick(MANUAL), description: next() < 0.5 ? '' : `Note ${i}`, shiftId: next() < 0.9 ? shiftId : 0,
      });
    }
  }
  return entries;
}
