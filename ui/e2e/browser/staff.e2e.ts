import { expect, it } from 'vitest';
import { launchApp } from '../harness/browser';

const SCREENSHOT_DIR = new URL('../../../docs/screenshots/', import.meta.url).pathname;

it('registers, orders, edits and removes staff members', async () => {
  const app = await launchApp();
  const { page, dialogs } = app;
  await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: 'Personnel' }).click();
  await page.getByText('Aucun membre enregistré').waitFor();

  const add = async (first: string, last: string, role: string, phone: string, cin: string, address: string) => {
    await page.getByRole('button', { name: 'Ajouter un membre' }).click();
    await page.getByPlaceholder('Prénom', { exact: true }).fill(first);
    await page.getByPlaceholder('Nom de famille').fill(last);
    await page.getByRole('combobox').selectOption(role);
    await page.getByPlaceholder('Numéro CIN').fill(cin);
    await page.getByPlaceholder('+261 34 XX XXX XX').fill(phone);
    await page.getByPlaceholder('Adresse complète').fill(address);
    dialogs.answerNextConfirm(true);
    await page.getByRole('button', { name: 'Ajouter', exact: true }).click();
    await page.getByText('Enregistré avec succès.').waitFor();
  };
  await add('Voahangy', 'Zo', 'Caissier / Caissière', '+261 34 11 222 33', '101 201 301 401', 'Lot IVG 12 Behoririka, Antananarivo');
  await add('Hery', 'andry', 'Gérant / Propriétaire', '+261 33 44 555 66', '', 'Ivato');
  await add('Nirina', 'Élodie', 'Gestionnaire de stock', '', '102 202 302 402', 'Cité des 67 Ha, Antananarivo, près du marché');
  await add('Fara', 'Rakoto', 'Livreur', '+261 32 07 000 01', '', 'Anosibe');
  await page.getByText('4 membre(s) enregistré(s)').waitFor();
  const names = () => page.locator('tbody tr td:first-child').allInnerTexts();
  expect(await names()).toEqual(['andry Hery', 'Élodie Nirina', 'Rakoto Fara', 'Zo Voahangy']);

  // The row's actions show only under the mouse.
  const row = page.getByRole('row', { name: /Rakoto Fara/ });
  const actions = row.locator('td').last().locator('div');
  expect(await actions.evaluate((el) => getComputedStyle(el).opacity)).toBe('0');
  await row.hover();
  await expect.poll(() => actions.evaluate((el) => getComputedStyle(el).opacity)).toBe('1');
  await page.screenshot({ path: `${SCREENSHOT_DIR}staff.png` });

  // An edit that renames moves the row.
  await row.getByRole('button', { name: 'Modifier' }).click();
  expect(await page.getByPlaceholder('Prénom', { exact: true }).inputValue()).toBe('Fara');
  await page.getByPlaceholder('Nom de famille').fill('Andriamanana');
  dialogs.answerNextConfirm(true);
  await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
  await expect.poll(names).toEqual(['Andriamanana Fara', 'andry Hery', 'Élodie Nirina', 'Zo Voahangy']);
  expect(dialogs.confirms.at(-1)).toBe('Confirmer la modification ?');

  dialogs.answerNextConfirm(true);
  await page.getByRole('row', { name: /Zo Voahangy/ }).hover();
  await page.getByRole('row', { name: /Zo Voahangy/ }).getByRole('button', { name: 'Supprimer' }).click();
  await page.getByText('Membre supprimé.').waitFor();
  expect(dialogs.confirms.at(-1)).toBe('Supprimer "Voahangy Zo" ? Cette action est irréversible.');
  await page.getByText('3 membre(s) enregistré(s)').waitFor();
  await page.getByText('Membre supprimé.').waitFor({ state: 'detached', timeout: 6_000 });
  expect(app.errors).toEqual([]);
});
