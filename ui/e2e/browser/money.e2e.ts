// The shop owner's road with fractional amounts: two sales on credit with VAT fall due, and the
// banner's offered amount settles them to the last Ariary.
import { expect, it } from 'vitest';
import { launchApp } from '../harness/browser';
import { readTable, seed } from '../harness/database';

const ARTIFACTS = new URL('../artifacts/', import.meta.url).pathname;
const DAY_MS = 24 * 60 * 60 * 1000;

it('settles two overdue sales on credit of 1 001 and 1 085 Ar at 20 % VAT from the banner, to the last Ariary', async () => {
  const app = await launchApp();
  const { page, dialogs } = app;
  const nav = page.getByRole('navigation', { name: 'Navigation principale' });
  const go = (tab: string) => nav.getByRole('button', { name: tab }).click();

  await go('Produits cosmétiques');
  for (const [name, sell] of [['Lait corporel', '1001'], ['Huile de coco', '1085']]) {
    await page.getByRole('button', { name: 'Nouveau Cosmétique' }).click();
    await page.getByPlaceholder('Ex: Crème visage, parfum, savon, lotion').fill(name);
    await page.getByPlaceholder('Quantité > 0').fill('5');
    await page.getByPlaceholder('Prix de revient').fill('700');
    await page.getByPlaceholder('Prix public').fill(sell);
    dialogs.answerNextConfirm(true);
    await page.getByRole('button', { name: 'Valider / Ajouter au stock' }).click();
    await page.getByRole('button', { name: 'Nouveau Cosmétique' }).waitFor();
  }
  // The shop's VAT rate, as the configuration screen stores it.
  await seed(page, 'config', [
    { shopName: 'Beauté Analamanga', shopAddress: '', shopPhone: '', shopNIF: '', shopSTAT: '', tvaPercentage: 20, currency: 'Ar', logo: '' },
  ]);
  await page.reload();

  await go('Recette');
  await page.getByPlaceholder('0 Ar').fill('0');
  dialogs.answerNextConfirm(true);
  await page.getByRole('button', { name: 'Ouvrir la Recette' }).click();
  await page.getByText('OUVERT', { exact: true }).waitFor();

  // Both sold on credit to Rasoa, to be settled yesterday: the first makes her a client.
  const yesterday = new Date(Date.now() - DAY_MS).toISOString().slice(0, 10);
  const tile = (name: string) => page.getByTestId('product-tiles').getByRole('button', { name: new RegExp(name) });
  await go('Vente rapide');
  for (const [index, product] of ['Lait corporel', 'Huile de coco'].entries()) {
    await tile(product).click();
    await page.getByRole('button', { name: 'DETTE CLIENT' }).click();
    if (index === 0) await page.getByPlaceholder('Nom du client').fill('Rasoa');
    else await page.locator('select').filter({ hasText: 'Client de passage' }).selectOption({ label: 'Rasoa' });
    await page.locator('input[type="date"]').fill(yesterday);
    dialogs.answerNextConfirm(true);
    await page.getByRole('button', { name: 'Valider la Transaction' }).click();
    await page.getByRole('heading', { name: 'Vente Validée !' }).waitFor();
    await page.getByRole('button', { name: 'Nouvelle Vente' }).click();
  }
  expect((await readTable(page, 'credits')).map((credit) => credit.amount)).toEqual([1201.2, 1302]);

  const banners = page.getByTestId('overdue-banner');
  await expect.poll(() => banners.count()).toBe(1);
  expect((await banners.first().innerText()).replace(/\s+/g, ' ')).toContain('RASOA NOUS DOIT 2.503 AR (2 DETTES)');

  await banners.first().getByRole('button', { name: 'Régler / Paiement partiel' }).click();
  const panel = page.getByRole('dialog', { name: 'Règlement — Rasoa' });
  expect(await panel.locator('input[type="number"]').inputValue()).toBe('2503.2');
  await panel.getByText('✓ Règlement total — la dette sera entièrement soldée').waitFor();
  await page.waitForTimeout(200);
  await app.screenshot('money-overdue-panel', ARTIFACTS);
  await panel.getByRole('button', { name: 'Solder totalement' }).click();
  await panel.waitFor({ state: 'detached' });
  await expect.poll(() => banners.count()).toBe(0);

  await go('Dettes');
  const card = page.getByTestId('summary-card').filter({ hasText: 'Rasoa' });
  await card.getByText('Tout réglé').waitFor();
  expect(await card.getByTestId('summary-total').innerText()).toBe('0 Ar');
  expect(await card.getByRole('button', { name: 'Régler / Paiement partiel' }).count()).toBe(0);
  await page.waitForTimeout(200);
  await app.screenshot('money-debts-settled', ARTIFACTS);

  const credits = await readTable(page, 'credits');
  expect(credits.map(({ status, remainingAmount, amount }) => [status, remainingAmount, amount])).toEqual([
    ['PAID', 0, 0],
    ['PAID', 0, 0],
  ]);
  expect((await readTable(page, 'contacts')).map((contact) => contact.balance)).toEqual([0]);
  const entries = await readTable(page, 'financialTransactions');
  expect(entries.map(({ type, amount, category }) => [type, amount, category])).toEqual([['RECETTE', 2503.2, 'CREDIT_REGLEMENT']]);

  expect(dialogs.unexpectedConfirms).toEqual([]);
  expect(app.errors).toEqual([]);
});
