import { expect, it } from 'vitest';
import { launchApp } from '../harness/browser';
import { readTable, seed } from '../harness/database';

const SCREENSHOT_DIR = new URL('../../../docs/screenshots/', import.meta.url).pathname;
const DAY_MS = 24 * 60 * 60 * 1000;

it('runs a shift with journal entries, filters and totals', async () => {
  const app = await launchApp();
  const { page, dialogs } = app;
  const nav = page.getByRole('navigation', { name: 'Navigation principale' });
  // The shift screen opens the database, so the raw writes below find its tables.
  await nav.getByRole('button', { name: 'Recette' }).click();
  await page.getByText('Aucun historique disponible').waitFor();
  const now = Date.now();
  await seed(
    page,
    'shifts',
    [3, 2, 1].map((daysAgo) => ({
      openDate: now - daysAgo * DAY_MS - 4 * 3600_000,
      openBalance: 20000 * daysAgo,
      status: 'FERME',
      closeDate: now - daysAgo * DAY_MS + 4 * 3600_000,
      closeBalance: 0,
    })),
    ['openDate', 'closeDate'],
  );
  await seed(
    page,
    'financialTransactions',
    [
      { date: now - 40 * DAY_MS, type: 'RECETTE', amount: 15000, category: 'VENTE', description: 'Vente #7', referenceId: 7, referenceType: 'SALE', shiftId: 1 },
      { date: now - 400 * DAY_MS, type: 'DEPENSE', amount: 3000, category: 'Loyer', description: 'Loyer boutique', shiftId: 0 },
    ],
    ['date'],
  );
  await page.reload();

  // Open the shift.
  await nav.getByRole('button', { name: 'Recette' }).click();
  await page.getByText('Historique Récent').waitFor();
  await expect.poll(() => page.getByTestId('shift-row').count()).toBe(3);
  await page.getByPlaceholder('0 Ar').fill('25000');
  dialogs.answerNextConfirm(true);
  await page.getByRole('button', { name: 'Ouvrir la Recette' }).click();
  await page.getByText('OUVERT', { exact: true }).waitFor();
  expect(dialogs.confirms).toEqual([
    "Confirmer l'ouverture de la recette pour aujourd'hui avec un fond de caisse de 25.000 Ar ?",
  ]);
  expect(await page.getByTestId('shift-row').first().innerText()).toContain('En cours');
  expect(await page.getByText('Fond de caisse initial:').innerText()).toBe('Fond de caisse initial: 25.000 Ar');
  await page.waitForTimeout(400);
  await app.screenshot('shift', SCREENSHOT_DIR);

  // An income and an expense.
  await nav.getByRole('button', { name: 'Comptabilité' }).click();
  await page.getByRole('heading', { name: 'Comptabilité Générale' }).waitFor();
  const addEntry = async (type: string, amount: string, category: string, description: string) => {
    await page.getByRole('button', { name: 'Frais / Dépense' }).click();
    await page.getByRole('combobox').selectOption({ label: type });
    await page.getByPlaceholder('0', { exact: true }).fill(amount);
    await page.getByPlaceholder('Ex: Transport, Loyer, Bonus').fill(category);
    await page.getByPlaceholder("Détails de l'opération").fill(description);
    dialogs.answerNextConfirm(true);
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await page.getByText(description).waitFor();
  };
  await addEntry('Apport / Recette Exceptionnelle', '50000', 'Apport', 'Apport gérant');
  await addEntry('Dépense / Frais', '12000.5', 'Transport', 'Livraison Ivato');
  expect(dialogs.confirms.slice(1)).toEqual([
    'Souhaitez-vous enregistrer cette opération financière ?',
    'Souhaitez-vous enregistrer cette opération financière ?',
  ]);

  const totals = () =>
    Promise.all(['income', 'expense', 'net'].map((id) => page.getByTestId(`total-${id}`).innerText()));
  const amounts = () => page.locator('[data-testid="journal-rows"] [role="row"] [role="cell"]:last-child').allInnerTexts();
  await expect.poll(totals).toEqual(['50.000 Ar', '12.001 Ar', '38.000 Ar']);
  expect(await amounts()).toEqual(['-12.001 Ar', '+50.000 Ar']);

  // Periods and search.
  await page.getByRole('button', { name: 'Tout', exact: true }).click();
  await expect.poll(amounts).toEqual(['-12.001 Ar', '+50.000 Ar', '+15.000 Ar', '-3.000 Ar']);
  await expect.poll(totals).toEqual(['65.000 Ar', '15.001 Ar', '50.000 Ar']);
  await page.waitForTimeout(400);
  await app.screenshot('accounting', SCREENSHOT_DIR);

  const search = page.getByPlaceholder('Recherche : catégorie, date, montant...');
  await search.fill('VeNtE');
  await expect.poll(amounts).toEqual(['+15.000 Ar']);
  await expect.poll(totals).toEqual(['15.000 Ar', '0 Ar', '15.000 Ar']);
  await search.fill('15.000');
  await expect.poll(amounts).toEqual(['Aucune transaction financière trouvée pour cette période.']);
  await search.fill('');
  await page.getByRole('button', { name: 'Mois', exact: true }).click();
  await expect.poll(amounts).toEqual(['-12.001 Ar', '+50.000 Ar']);
  await page.getByRole('button', { name: 'Semaine', exact: true }).click();
  await expect.poll(amounts).toEqual(['-12.001 Ar', '+50.000 Ar']);

  const entries = await readTable(page, 'financialTransactions');
  expect(entries.slice(2).map((entry) => [entry.amount, entry.shiftId])).toEqual([[50000, 4], [12000.5, 4]]);

  // A journal of a few hundred entries draws only the rows in view, and scrolls to the oldest.
  const old = Date.now() - 700 * DAY_MS;
  await seed(page, 'financialTransactions', Array.from({ length: 300 }, (_, i) => ({
    date: old - i * 60_000, type: 'DEPENSE', amount: 100, category: 'Ancien', description: `Ancienne ${i + 1}`, shiftId: 0,
  })), ['date']);
  await page.reload();
  await nav.getByRole('button', { name: 'Comptabilité' }).click();
  await page.getByRole('button', { name: 'Tout', exact: true }).click();
  const journalRows = page.getByTestId('journal-rows');
  await expect.poll(() => journalRows.getAttribute('data-row-count')).toBe('304');
  expect(await journalRows.locator(':scope > [role="row"]').count()).toBeLessThan(60);
  await journalRows.evaluate((list) => {
    let box = list.parentElement;
    while (box && !(/(auto|scroll)/.test(getComputedStyle(box).overflowY) && box.scrollHeight > box.clientHeight + 1)) box = box.parentElement;
    (box ?? document.scrollingElement!).scrollTop = 1e9;
  });
  await page.getByText('Ancienne 300', { exact: true }).waitFor();

  // Close the shift.
  await nav.getByRole('button', { name: 'Recette' }).click();
  dialogs.answerNextConfirm(true);
  await page.getByRole('button', { name: 'Fermer la Recette' }).click();
  await page.getByText('FERMÉ', { exact: true }).waitFor();
  expect(await page.getByTestId('shift-row').first().innerText()).toMatch(/Fermé le \d\d\/\d\d\/\d{4} \d\d:\d\d/);
  expect(await page.getByPlaceholder('0 Ar').inputValue()).toBe('0');
  const [, , , closed] = await readTable(page, 'shifts');
  expect(closed).toMatchObject({ status: 'FERME', closeBalance: 0, openBalance: 25000 });

  expect(dialogs.unexpectedConfirms).toEqual([]);
  expect(dialogs.alerts).toEqual([]);
  expect(app.errors).toEqual([]);
});
