import { expect, it } from 'vitest';
import { launchApp } from '../harness/browser';
import { readTable, seed } from '../harness/database';

const SCREENSHOT_DIR = new URL('../../../docs/screenshots/', import.meta.url).pathname;
const DAY_MS = 24 * 60 * 60 * 1000;

const isoDay = (time: number) => new Date(time).toISOString().slice(0, 10);

it('enters a debt, settles it in two parts from the screen, then an overdue one from its banner', async () => {
  const app = await launchApp();
  const { page, dialogs } = app;
  const nav = page.getByRole('navigation', { name: 'Navigation principale' });
  // The debts screen opens the database, so the raw writes below find its tables.
  await nav.getByRole('button', { name: 'Dettes' }).click();
  await page.getByText('Aucune dette enregistrée.', { exact: true }).waitFor();
  const now = Date.now();
  await seed(page, 'contacts', [
    { name: 'Rasoa Hanta', type: 'CLIENT', phone: '034 12 345 67', address: 'Ambohijatovo', balance: 0 },
    { name: 'Hery Rakoto', type: 'CLIENT', phone: '', address: '', balance: 3000 },
    { name: 'Cosmétiques Ivato', type: 'FOURNISSEUR', phone: '', address: 'Ivato', balance: -45000 },
  ]);
  await seed(page, 'shifts', [{ openDate: now - 3600_000, openBalance: 20000, status: 'OUVERT' }], ['openDate']);
  await seed(
    page,
    'credits',
    [
      { contactId: 2, type: 'CREDIT_CLIENT', amount: 3000, originalAmount: 3000, date: now - 10 * DAY_MS, dueDate: now - DAY_MS, status: 'PENDING', description: 'Vente à dette #4' },
      { contactId: 3, type: 'CREDIT_FOURNISSEUR', amount: 45000, originalAmount: 45000, date: now - 5 * DAY_MS, dueDate: now + 20 * DAY_MS, status: 'PENDING', description: 'Facture #12' },
    ],
    ['date', 'dueDate'],
  );
  await page.reload();
  await nav.getByRole('button', { name: 'Dettes' }).click();
  const banners = page.getByTestId('overdue-banner');
  await expect.poll(() => banners.allInnerTexts()).toEqual([expect.stringContaining('HERY RAKOTO')]);
  expect((await banners.first().innerText()).replace(/\s+/g, ' ')).toContain('NOUS DOIT 3.000 AR (1 DETTE)');

  // A debt entered by hand.
  await page.getByRole('button', { name: 'Nouvelle Dette' }).click();
  await page.getByRole('combobox').first().selectOption({ label: 'Rasoa Hanta (Client)' });
  await page.getByPlaceholder('0', { exact: true }).fill('12000');
  await page.getByPlaceholder('Ex: Facture #88').fill('Facture #88');
  await page.locator('input[type="date"]').fill(isoDay(now + 30 * DAY_MS));
  dialogs.answerNextConfirm(true);
  await page.getByRole('button', { name: 'Enregistrer Dette' }).click();
  await expect.poll(() => page.getByTestId('ledger-row').count()).toBe(3);
  expect(dialogs.confirms).toEqual(['Enregistrer cette nouvelle dette ?']);
  const rows = () => page.getByTestId('ledger-row').allInnerTexts();
  expect((await rows())[0]).toMatch(/Rasoa Hanta[\s\S]*"Facture #88"[\s\S]*12\.000 Ar[\s\S]*En attente/);
  const cards = page.getByTestId('summary-card');
  await expect.poll(() => cards.count()).toBe(3);
  await page.waitForTimeout(300);
  await app.screenshot('debts', SCREENSHOT_DIR);

  // Settled in two parts from its card.
  const rasoaCard = cards.filter({ hasText: 'Rasoa Hanta' });
  await rasoaCard.getByRole('button', { name: 'Régler / Paiement partiel' }).click();
  const panel = page.getByRole('dialog', { name: 'Règlement — Rasoa Hanta' });
  expect(await panel.getByTestId('settlement-head').innerText()).toBe('Total général dû :\u00a012.000 Ar\u00a0·\u00a01 dette en cours');
  const amount = panel.locator('input[type="number"]');
  expect(await amount.inputValue()).toBe('12000');
  await amount.fill('5000');
  await panel.getByText('Reste à payer').waitFor();
  await panel.getByPlaceholder('Ex : acompte client').fill('  acompte  ');
  await panel.locator('input[type="date"]').fill(isoDay(now + 7 * DAY_MS));
  await page.waitForTimeout(200);
  await app.screenshot('debts-settlement', SCREENSHOT_DIR);
  await panel.getByRole('button', { name: 'Enregistrer paiement partiel' }).click();
  await panel.waitFor({ state: 'detached' });
  await expect.poll(async () => (await rows())[0]).toMatch(/7\.000 Ar[\s\S]*Partiel/);

  await rasoaCard.getByRole('button', { name: 'Régler / Paiement partiel' }).click();
  expect(await amount.inputValue()).toBe('7000');
  await panel.getByRole('button', { name: '✓ Solder totalement' }).click();
  await panel.waitFor({ state: 'detached' });
  await expect.poll(async () => (await rows())[0]).toMatch(/0 Ar[\s\S]*Réglé/);
  await rasoaCard.getByText('Tout réglé').waitFor();
  expect(await rasoaCard.getByTestId('summary-item').first().innerText()).toMatch(/12\.000 Ar\s+12\.000 Ar\s+le \d\d\/\d\d\/\d{4} \d\d:\d\d\s+0 Ar\s+—\s+Réglé/);

  // The overdue debt settled from its banner, outside the accounts.
  await banners.first().getByRole('button', { name: 'Régler / Paiement partiel' }).click();
  const overduePanel = page.getByRole('dialog', { name: 'Règlement — Hery Rakoto' });
  expect(await overduePanel.getByTestId('overdue-panel-total').innerText()).toBe('Total restant dû : 3.000 Ar');
  await overduePanel.getByRole('radio', { name: /Externe seulement/ }).click();
  await page.waitForTimeout(200);
  await app.screenshot('debts-overdue');
  await overduePanel.getByRole('button', { name: 'Solder totalement' }).click();
  await expect.poll(() => banners.count()).toBe(0);
  await expect.poll(() => cards.filter({ hasText: 'Hery Rakoto' }).getByText('Tout réglé').count()).toBe(1);

  const contacts = await readTable(page, 'contacts');
  expect(contacts.map((contact) => contact.balance)).toEqual([0, 0, -45000]);
  const entries = await readTable(page, 'financialTransactions');
  expect(entries.map(({ type, amount, category, description, shiftId }) => ({ type, amount, category, description, shiftId }))).toEqual([
    { type: 'RECETTE', amount: 5000, category: 'CREDIT_REGLEMENT', description: 'Règlement dette — Rasoa Hanta — Motif : acompte', shiftId: 1 },
    { type: 'RECETTE', amount: 7000, category: 'CREDIT_REGLEMENT', description: 'Règlement dette — Rasoa Hanta', shiftId: 1 },
  ]);
  const credits = await readTable(page, 'credits');
  expect(credits.map(({ status, remainingAmount }) => [status, remainingAmount])).toEqual([
    ['PAID', 0],
    ['PENDING', undefined],
    ['PAID', 0],
  ]);
  expect((credits[2].paymentHistory as { amount: number; reason?: string }[]).map(({ amount, reason }) => [amount, reason])).toEqual([
    [5000, 'acompte'],
    [7000, undefined],
  ]);

  expect(dialogs.unexpectedConfirms).toEqual([]);
  expect(dialogs.alerts).toEqual([]);
  expect(app.errors).toEqual([]);
});
