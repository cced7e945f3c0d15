import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MotionGlobalConfig } from 'motion/react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation, showMessage } from '../bridge/messages';
import { App } from '../frame/App';
import { OVERDUE_RECHECK_INTERVAL_MS } from '../frame/navTabs';
import { ContactType, CreditType, db, type Credit } from '../store';
import { resetSharedDatabase } from '../store/testing';
import { buildDebtSummaries, contactNames } from './debtLists';
import { overdueDebtGroups } from './overdue';
import { OverdueSettlementPanel } from './OverdueSettlementPanel';
import { SettlementPanel } from './SettlementPanel';
import { openShiftNow, storeContact, storeCredits } from './testFixtures';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));

beforeAll(() => {
  MotionGlobalConfig.skipAnimations = true;
});
afterAll(() => {
  MotionGlobalConfig.skipAnimations = false;
});
beforeEach(async () => {
  await resetSharedDatabase();
  vi.mocked(askConfirmation).mockResolvedValue(true);
});
afterEach(() => {
  vi.useRealTimers();
});

const banners = () => screen.queryAllByTestId('overdue-banner');
const DUE = new Date(2026, 2, 10, 8, 0);

describe('OverdueDebtAlerts in the frame', () => {
  it('shows a banner within a minute of the due time, and drops it once the debt is settled', async () => {
    // Only the minute tick and the clock are faked; the store's own timers keep running.
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] });
    vi.setSystemTime(new Date(2026, 2, 10, 7, 59, 30));
    const contactId = await storeContact(db, { name: 'Rasoa', balance: 3000 });
    await storeCredits(db, [{ contactId, amount: 3000, dueDate: DUE, description: 'Vente à dette #4' }]);
    await openShiftNow(db);
    const user = userEvent.setup();
    render(<App />);
    await user.click(await screen.findByRole('button', { name: 'Dettes' }));
    await waitFor(() => expect(screen.queryAllByTestId('ledger-row')).toHaveLength(1));
    expect(banners()).toHaveLength(0);

    act(() => vi.advanceTimersByTime(OVERDUE_RECHECK_INTERVAL_MS));
    await waitFor(() => expect(banners()).toHaveLength(1));
    expect(banners()[0]).toHaveTextContent('ALERTE ÉCHÉANCE :RasoaNOUS DOIT3.000 Ar(1 dette)');

    await user.click(within(banners()[0]).getByRole('button', { name: 'Régler / Paiement partiel' }));
    const panel = within(screen.getByRole('dialog', { name: 'Règlement — Rasoa' }));
    expect(panel.getByTestId('overdue-panel-total')).toHaveTextContent('Total restant dû : 3.000 Ar');
    expect(panel.getByText('Vente à dette #4')).toBeInTheDocument();
    await user.click(panel.getByRole('button', { name: 'Solder totalement' }));

    // The banner goes as the settlement commits; the panel closes once the settlement has answered.
    await waitFor(() => expect(banners()).toHaveLength(0));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    // The debts screen below follows at once.
    await waitFor(() => expect(screen.getByTestId('ledger-row')).toHaveTextContent('Réglé'));
    expect(await db.financialTransactions.toArray()).toEqual([expect.objectContaining({ type: 'RECETTE', amount: 3000 })]);
    expect((await db.contacts.get(contactId))?.balance).toBe(0);
  });

  it('reaches only the overdue debts, and keeps the accounting choice from one opening to the next', async () => {
    const user = userEvent.setup();
    const past = new Date(Date.now() - 3_600_000);
    const later = new Date(Date.now() + 86_400_000);
    const rasoa = await storeContact(db, { name: 'Rasoa', balance: 8000 });
    const hery = await storeContact(db, { name: 'Hery', balance: 1000 });
    await storeCredits(db, [
      { contactId: rasoa, amount: 3000, dueDate: past },
      { contactId: rasoa, amount: 5000, dueDate: later },
      { contactId: hery, amount: 1000, dueDate: past },
    ]);
    render(<App />);
    await waitFor(() => expect(banners()).toHaveLength(2));
    expect(banners()[0]).toHaveTextContent('Rasoa');

    await user.click(within(banners()[0]).getByRole('button', { name: 'Régler / Paiement partiel' }));
    let panel = within(screen.getByRole('dialog'));
    await user.click(panel.getByRole('radio', { name: /Externe seulement/ }));
    const amount = panel.getByRole('spinbutton');
    await user.clear(amount);
    await user.type(amount, '4000');
    await user.click(panel.getByRole('button', { name: 'Solder totalement' }));
    await waitFor(() => expect(showMessage).toHaveBeenCalledWith('Montant invalide. Saisissez un montant entre 1 et 3000 Ar.'));
    await user.click(panel.getByRole('button', { name: 'Annuler' }));

    await user.click(within(banners()[1]).getByRole('button', { name: 'Régler / Paiement partiel' }));
    panel = within(screen.getByRole('dialog', { name: 'Règlement — Hery' }));
    expect(panel.getByRole('radio', { name: /Externe seulement/ })).toHaveAttribute('aria-checked', 'true');
    expect(panel.getByRole('spinbutton')).toHaveValue(1000);
    await user.click(panel.getByRole('button', { name: 'Solder totalement' }));
    await waitFor(() => expect(banners()).toHaveLength(1));
    expect(await db.financialTransactions.count()).toBe(0);
  });
});

describe('a full settlement of fractional debts from the banner', () => {
  it('leaves no banner, and the card says "Tout réglé" with 0 Ar in green', async () => {
    const user = userEvent.setup();
    const past = new Date(Date.now() - 3_600_000);
    // Two sales on credit of 1 001 and 1 085 Ar at 20 % VAT.
    const contactId = await storeContact(db, { name: 'Rasoa', balance: 2503.2 });
    await storeCredits(db, [
      { contactId, amount: 1201.2, originalAmount: 1201.2, dueDate: past, date: new Date(Date.now() - 7_200_000), description: 'Vente à dette #1' },
      { contactId, amount: 1302, originalAmount: 1302, dueDate: past, date: new Date(Date.now() - 5_400_000), description: 'Vente à dette #2' },
    ]);
    await openShiftNow(db);
    render(<App />);
    await user.click(await screen.findByRole('button', { name: 'Dettes' }));
    await waitFor(() => expect(banners()).toHaveLength(1));
    expect(banners()[0]).toHaveTextContent('NOUS DOIT2.503 Ar(2 dettes)');

    await user.click(within(banners()[0]).getByRole('button', { name: 'Régler / Paiement partiel' }));
    const panel = within(screen.getByRole('dialog', { name: 'Règlement — Rasoa' }));
    expect(panel.getByRole('spinbutton')).toHaveValue(2503.2);
    await user.click(panel.getByRole('button', { name: 'Solder totalement' }));

    await waitFor(() => expect(banners()).toHaveLength(0));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    const card = await screen.findByTestId('summary-card');
    await waitFor(() => expect(within(card).getByText('Tout réglé')).toBeInTheDocument());
    expect(within(card).queryByRole('button', { name: 'Régler / Paiement partiel' })).not.toBeInTheDocument();
    expect(within(card).getByTestId('summary-total')).toHaveTextContent('0 Ar');
    expect(within(card).getByTestId('summary-total')).toHaveClass('text-emerald-600');
    expect((await db.credits.toArray()).map((credit) => [credit.status, credit.remainingAmount])).toEqual([
      ['PAID', 0],
      ['PAID', 0],
    ]);
    expect((await db.contacts.get(contactId))?.balance).toBe(0);
  });
});

describe('a contact with overdue debts of both types', () => {
  it('shows the same total on the banner and its panel, and says which part the payment settles', async () => {
    const user = userEvent.setup();
    const past = new Date(Date.now() - 3_600_000);
    const contactId = await storeContact(db, { name: 'Rasoa' });
    await storeCredits(db, [
      { contactId, type: CreditType.SUPPLIER_CREDIT, amount: 4000, dueDate: past, date: new Date(Date.now() - 7_200_000) },
      { contactId, type: CreditType.CUSTOMER_CREDIT, amount: 5000, dueDate: past, date: new Date(Date.now() - 5_400_000) },
    ]);
    render(<App />);
    await waitFor(() => expect(banners()).toHaveLength(1));
    expect(banners()[0]).toHaveTextContent('9.000 Ar(2 dettes)');
    await user.click(within(banners()[0]).getByRole('button', { name: 'Régler / Paiement partiel' }));
    const panel = within(screen.getByRole('dialog', { name: 'Règlement — Rasoa' }));
    expect(panel.getByTestId('overdue-panel-total')).toHaveTextContent('Total restant dû : 9.000 Ar');
    expect(panel.getByTestId('settlement-split')).toHaveTextContent(
      'Ce règlement porte sur les dettes fournisseur (4.000 Ar) ; les dettes client (5.000 Ar) se règlent à part.',
    );
    expect(panel.getByRole('spinbutton')).toHaveValue(4000);
    expect(panel.getByText('✓ Règlement total des dettes fournisseur — les dettes client restent à régler')).toBeInTheDocument();
    expect(panel.queryByText(/entièrement soldée/)).not.toBeInTheDocument();
  });
});

describe('two settlement panels opened on the same debts', () => {
  it('never applies one payment twice: the second confirmed sees the first', async () => {
    const user = userEvent.setup();
    const contactId = await storeContact(db, { name: 'Rasoa', balance: 5000 });
    await storeCredits(db, [{ contactId, amount: 5000, dueDate: new Date(Date.now() - 60_000) }]);
    await openShiftNow(db);
    const stored = (await db.credits.toArray()) as (Credit & { id: number })[];
    const names = contactNames(await db.contacts.toArray());
    const [summary] = buildDebtSummaries(stored, names, new Date());
    const [group] = overdueDebtGroups(stored, names, new Date());
    const closed = vi.fn();
    render(
      <>
        <SettlementPanel summary={summary} onClose={closed} />
        <OverdueSettlementPanel group={group} withAccounting onAccountingChange={() => {}} onClose={closed} />
      </>,
    );
    const [screenPanel, bannerPanel] = screen.getAllByRole('dialog').map((dialog) => within(dialog));
    // A double press on the first panel's button, then the second panel.
    const confirm = screenPanel.getByRole('button', { name: '✓ Solder totalement' });
    await user.dblClick(confirm);
    await user.click(bannerPanel.getByRole('button', { name: 'Solder totalement' }));

    await waitFor(() => expect(showMessage).toHaveBeenCalledWith('Montant invalide. Saisissez un montant entre 1 et 0 Ar.'));
    expect(showMessage).toHaveBeenCalledTimes(1);
    expect(closed).toHaveBeenCalledTimes(1);
    expect((await db.contacts.get(contactId))?.balance).toBe(0);
    expect(await db.financialTransactions.count()).toBe(1);
    expect((await db.credits.get(1))?.paymentHistory).toHaveLength(1);
  });
});

describe('hundreds of late contacts', () => {
  it('puts only the banners in the stack’s view in the page, the partly paid debt deciding each one’s wording', async () => {
    const past = new Date(Date.now() - 3_600_000);
    const ids = (await db.contacts.bulkAdd(
      Array.from({ length: 300 }, (_, index) => ({ name: `Client ${index + 1}`, type: ContactType.CUSTOMER, phone: '', address: '', balance: 0 })),
      { allKeys: true },
    )) as number[];
    // Each contact: an unpaid supplier debt first, then a partly paid client debt; paid debts never count.
    await storeCredits(db, ids.flatMap((contactId) => [
      { contactId, type: CreditType.SUPPLIER_CREDIT, amount: 1000, dueDate: past },
      { contactId, type: CreditType.CUSTOMER_CREDIT, amount: 500, originalAmount: 2000, status: 'PARTIAL' as const, dueDate: past },
      { contactId, amount: 0, status: 'PAID' as const, dueDate: past },
    ]));
    render(<App />);
    await waitFor(() => expect(screen.getByTestId('overdue-stack')).toHaveAttribute('data-row-count', '300'));
    await waitFor(() => expect(banners().length).toBeGreaterThan(0));
    expect(banners().length).toBeLessThan(40);
    expect(banners()[0]).toHaveTextContent('ALERTE ÉCHÉANCE :Client 1NOUS DOIT1.500 Ar(2 dettes)');
  });
});
