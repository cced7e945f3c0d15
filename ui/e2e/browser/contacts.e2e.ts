import { expect, it } from 'vitest';
import { launchApp } from '../harness/browser';
import { seed } from '../harness/database';

const SCREENSHOT_DIR = new URL('../../../docs/screenshots/', import.meta.url).pathname;

it('adds, searches, edits and deletes clients and suppliers', async () => {
  const app = await launchApp();
  const { page, dialogs } = app;
  await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: 'Clients & Fournisseurs' }).click();
  await page.getByRole('heading', { name: 'Fournisseurs & Clients' }).waitFor();
  await page.getByText('Aucun contact correspondant.').waitFor();

  const addContact = async (name: string, type: 'Client' | 'Fournisseur', phone: string, address: string) => {
    await page.getByRole('button', { name: 'Nouveau Contact' }).click();
    await page.getByPlaceholder('Ex: Parfumerie Lumière SARL').fill(name);
    await page.getByRole('combobox').selectOption({ label: type });
    await page.getByPlaceholder('03X XX XXX XX').fill(phone);
    await page.getByPlaceholder('Ex: Anosibe').fill(address);
    dialogs.answerNextConfirm(true);
    await page.getByRole('button', { name: 'Enregistrer le Contact' }).click();
    await page.getByRole('heading', { name, exact: true }).waitFor();
  };
  const cards = page.getByTestId('contact-card');

  await addContact('Rasoa Hanta', 'Client', '034 12 345 67', 'Anosibe');
  await addContact('Parfumerie Lumière SARL', 'Fournisseur', '', 'Behoririka');
  expect(dialogs.confirms).toEqual([
    'Souhaitez-vous enregistrer ce nouveau contact ?',
    'Souhaitez-vous enregistrer ce nouveau contact ?',
  ]);
  await expect.poll(() => cards.count()).toBe(2);
  expect(await cards.nth(1).innerText()).toContain('Non renseigné');

  // Search, then the type filter.
  await page.getByPlaceholder('Rechercher par nom...').fill('lumi');
  await expect.poll(() => cards.count()).toBe(1);
  await page.getByPlaceholder('Rechercher par nom...').fill('');
  await page.getByRole('button', { name: 'Clients', exact: true }).click();
  await expect.poll(() => cards.allInnerTexts()).toEqual([expect.stringContaining('Rasoa Hanta')]);
  await page.getByRole('button', { name: 'Tous', exact: true }).click();

  // Edit the client: the form comes filled, the card follows.
  await cards.first().getByTitle('Modifier').click();
  await page.getByRole('heading', { name: 'Modifier le contact' }).waitFor();
  expect(await page.getByPlaceholder('Ex: Parfumerie Lumière SARL').inputValue()).toBe('Rasoa Hanta');
  await page.getByPlaceholder('Ex: Anosibe').fill('Ambohijatovo');
  dialogs.answerNextConfirm(true);
  await page.getByRole('button', { name: 'Mettre à jour' }).click();
  await page.getByText('Ambohijatovo').waitFor();
  expect(dialogs.confirms.at(-1)).toBe('Confirmer la modification de ce contact ?');

  // Delete the supplier: No keeps it, Yes removes it.
  dialogs.answerNextConfirm(false);
  await cards.nth(1).getByTitle('Supprimer ce contact').click();
  await dialogs.waitForConfirm(/supprimer définitivement/);
  expect(await cards.count()).toBe(2);
  dialogs.answerNextConfirm(true);
  await cards.nth(1).getByTitle('Supprimer ce contact').click();
  await expect.poll(() => cards.count()).toBe(1);

  // Balances as other screens leave them, for the screenshot.
  await seed(page, 'contacts', [
    { name: 'Hery Rakoto', type: 'CLIENT', phone: '032 45 678 90', address: 'Analakely', balance: 45000 },
    { name: 'Cosmétiques Ivato', type: 'FOURNISSEUR', phone: '020 22 333 44', address: 'Ivato', balance: -120000 },
    { name: 'Lova Randria', type: 'CLIENT', phone: '', address: '', balance: -2500 },
    { name: 'Savonnerie du Sud', type: 'FOURNISSEUR', phone: '034 00 111 22', address: 'Toliara', balance: 15000 },
  ]);
  await page.reload();
  await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: 'Clients & Fournisseurs' }).click();
  await expect.poll(() => cards.count()).toBe(5);
  const balances = await page.getByTestId('contact-balance').allInnerTexts();
  expect(balances.slice(1)).toEqual(['45.000 Ar Dû', '120.000 Ar Facture', '2.500 Ar Trop-perçu', '15.000 Ar Facture']);
  await page.waitForTimeout(400); // let the screen's entrance settle
  await app.screenshot('contacts', SCREENSHOT_DIR);

  expect(dialogs.unexpectedConfirms).toEqual([]);
  expect(dialogs.alerts).toEqual([]);
  expect(app.errors).toEqual([]);
});
