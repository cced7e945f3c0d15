// Debts of a few years, generated the same way on every run: 10,000 debts over 400 contacts,
// one every few hours going back about four years. Old debts are paid off, some with several
// payment lines; recent ones are pending or partly paid, due in the coming weeks; a handful of
// contacts have debts past their due date, so the frame shows a few banners.
import type { Contact, Credit, CreditPayment } from '../../../ui/store/types';
import { DAY_MS, integers, picker, PRODUCT_WORDS, random } from '../common/fixtures';

export const CONTACT_COUNT = 400;
export const DEBT_COUNT = 10_000;
const STEP_MS = 3.5 * 3_600_000;
const OVERDUE_CONTACTS = 8;
const NAMES = ['Rasoa', 'Hery', 'Lova', 'Fara', 'Tiana', 'Miora', 'Njaka', 'Soa', 'Haja', 'Voahangy'];
const FAMILIES = ['Rakoto', 'Rabe', 'Randria', 'Razafy', 'Andria', 'Ravelo', 'Rasolo', 'Ranaivo'];

export function buildContacts(): Contact[] {
  const next = random(400);
  const pick = picker(next);
  return Array.from({ length: CONTACT_COUNT }, (_, index) => ({
    name: index % 5 === 0 ? `${pick(PRODUCT_WORDS)} ${pick(FAMILIES)} SARL` : `${pick(NAMES)} ${pick(FAMILIES)}`,
    type: index % 5 === 0 ? 'FOURNISSEUR' : 'CLIENT',
    phone: '034 00 000 00',
    address: 'Antananarivo',
    balance: 0,
  }));
}

export function buildCredits(now: number): Credit[] {
  const next = random(10_000);
  const int = integers(next);
  const credits: Credit[] = [];
  for (let index = 0; index < DEBT_COUNT; index += 1) {
    const date = new Date(now - (DEBT_COUNT - index) * STEP_MS);
    const age = now - date.getTime();
    // The last few contacts carry the overdue debts; the others' recent debts are due later.
    const contactId = int(1, CONTACT_COUNT);
    const supplier = (contactId - 1) % 5 === 0;
    const original = int(10, 400) * 100;
    const credit: Credit = {
      contactId,
      type: supplier ? 'CREDIT_FOURNISSEUR' : 'CREDIT_CLIENT',
      amount: original,
      originalAmount: original,
      date,
      status: 'PENDING',
      description: next() < 0.6 ? `Vente à dette #${index + 1}` : next() < 0.5 ? `Facture #${index}` : '',
    };
    if (age > 60 * DAY_MS || (contactId <= CONTACT_COUNT - OVERDUE_CONTACTS && next() < 0.5)) {
      // Paid off, in one to three payments.
      const lines = int(1, 3);
      const paymentHistory: CreditPayment[] = [];
      let left = original;
      for (let line = 0; line < lines; line += 1) {
        const part = line === lines - 1 ? left : Math.round(left / 2);
        left -= part;
        paymentHistory.push({ amount: part, paymentDate: new Date(date.getTime() + (line + 1) * 7 * DAY_MS) });
      }
      Object.assign(credit, { status: 'PAID', amount: 0, remainingAmount: 0, paymentHistory, dueDate: new Date(date.getTime() + 30 * DAY_MS) });
    } else if (contactId > CONTACT_COUNT - OVERDUE_CONTACTS) {
      credit.dueDate = new Date(now - int(1, 20) * DAY_MS);
    } else {
      credit.dueDate = new Date(now + int(1, 40) * DAY_MS);
      if (next() < 0.3) {
        const paid = Math.round(original / 3);
        Object.assign(credit, {
          status: 'PARTIAL',
          amount: original - paid,
          remainingAmount: original - paid,
          paymentHistory: [{ amount: paid, paymentDate: new Date(date.getTime() + DAY_MS), reason: 'acompte' }],
        });
      }
    }
    credits.push(credit);
  }
  return credits;
}
