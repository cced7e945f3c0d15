// A sale edited from the history after its shift was closed, as the cashier does it: the closed
// shift keeps what it took, the open shift books the difference, and the sale reads as it stands.
import { expect, it } from 'vitest';
import { launchApp } from '../harness/browser';
import { readTable } from '../harness/database';

const ARTIFACTS = new URL('../artifacts/', import.meta.url).pathname;

it('edits a cash sale of 52 202 Ar into 78 303 Ar after the close: 26 101 Ar booked in the next shift', async () => {
  const app = await launchApp();
  const { page, dialogs } = app;
  const nav = page.getByRole('navigation', { name: 'Navigation principale' });
  const go = (tab: string) => nav.getByRole('button', { name: tab }).click();

  await go('Produits cosmétiques');
  await page.getByRole('button', { name: 'Nouveau Cosmétique' }).click();
  await page.getByPlaceholder('Ex: Crème visage, parfum, savon, lotion').fill('Pot de karité');
  await page.getByPlaceholder('Quantité > 0').fill('10');
  await page.getByPlaceholder('Prix de revient').fill('20000');
  await page.getByPlaceholder('Prix public').fill('26101');
  dialogs.answerNextConfirm(true);
  await page.getByRole('button', { name: 'Valider / Ajouter au stock' }).click();
  await page.getByRole('button', { name: 'Nouveau Cosmétique' }).waitFor();

  const openShift = async () => {
    await go('Recette');
    dialogs.answerNextConfirm(true);
    await page.getByRole('button', { name: 'Ouvrir la Recette' }).click();
    await page.getByText('OUVERT', { exact: true }).waitFor();
  };
  const tile = page.getByTestId('product-tiles').getByRole('button', { name: /Pot de karité/ });
  const post = async (button: string) => {
    dialogs.answerNextConfirm(true);
    await page.getByRole('button', { name: button }).click();
    await page.getByRole('heading', { name: 'Vente Validée !' }).waitFor();
    await page.getByRole('button', { name: 'Nouvelle Vente' }).click();
  };

  // Shift 1: two pots in cash, then the drawer is counted and the shift closed.
  await openShift();
  await go('Vente rapide');
  await tile.click();
  await tile.click();
  expect(await page.getByTestId('sale-total').innerText()).toBe('52.202');
  await post('Valider la Transaction');
  await go('Recette');
  dialogs.answerNextConfirm(true);
  await page.getByRole('button', { name: 'Fermer la Recette' }).click();
  await page.getByText('FERMÉ', { exact: true }).waitFor();

  // Shift 2: the sale reopened from the history with one pot more.
  await openShift();
  await go('Vente rapide');
  await page.getByTestId('history-rows').getByRole('row').first().click();
  await page.getByRole('heading', { name: 'Modification Facture #1' }).waitFor();
  await page.getByTestId('cart-line').first().getByRole('button', { name: 'Augmenter la quantité' }).click();
  expect(await page.getByTestId('sale-total').innerText()).toBe('78.303');
  await post('Enregistrer Modification');
  expect(await page.getByTestId('history-rows').getByRole('row').first().innerText()).toMatch(/78\.303 Ar$/);

  await go('Comptabilité');
  await page.getByRole('button', { name: 'Tout', exact: true }).click();
  const rows = page.getByTestId('journal-rows').locator(':scope > [role="row"]');
  await expect.poll(() => rows.allInnerTexts()).toEqual([
    expect.stringMatching(/VENTE\s+Vente modifiée #1 — complément\s+\+26\.101 Ar$/),
    expect.stringMatching(/VENTE\s+Vente #1\s+\+52\.202 Ar$/),
  ]);
  await page.waitForTimeout(400);
  await app.screenshot('books-edit-after-close', ARTIFACTS);
  expect((await readTable(page, 'financialTransactions')).map((entry) => [entry.shiftId, entry.amount])).toEqual([[1, 52202], [2, 26101]]);

  await go('ACCEUIL');
  await expect.poll(() => page.getByTestId('today-sales').innerText()).toBe('78.303 Ar');
  expect(dialogs.alerts).toEqual([]);
  expect(dialogs.unexpectedConfirms).toEqual([]);
  expect(app.errors).toEqual([]);
});
