import { readFileSync } from 'node:fs';
import { expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { launchApp } from '../harness/browser';
import { readTable } from '../harness/database';

const SCREENSHOT_DIR = new URL('../../../docs/screenshots/', import.meta.url).pathname;
const LOGO = readFileSync(new URL('../../public/icon.png', import.meta.url));

const openTab = (page: Page, label: string) =>
  page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: label }).click();

it('saves the shop identity with its logo and a decimal VAT rate, previewed as typed', async () => {
  const app = await launchApp({ viewport: { width: 1280, height: 1900 } });
  const { page, dialogs } = app;
  await openTab(page, 'Configuration');
  await page.getByRole('heading', { name: 'Configuration de la Boutique Cosmétique' }).waitFor();

  // An empty required field stops the form with the browser's own notice, before any question.
  await page.getByRole('button', { name: 'Enregistrer la Configuration' }).click();
  expect(await page.getByPlaceholder('Ex: VELORANE').evaluate((input: HTMLInputElement) => input.validationMessage)).not.toBe('');
  expect(dialogs.confirms).toEqual([]);

  await page.getByPlaceholder('Ex: VELORANE').fill('Beauté Analamanga');
  await page.getByPlaceholder('+261 34 XX XXX XX').fill('+261 34 12 345 67');
  await page.getByPlaceholder('Ex: Rue 123, Anosibe, Antananarivo').fill('Lot II A 12, Analakely, Antananarivo');
  await page.getByPlaceholder('Facultatif').first().fill('4001234567');
  await page.getByPlaceholder('Facultatif').nth(1).fill('47711 11 2020 0 01234');
  await page.getByPlaceholder('Ex: 20').fill('5.555');
  await page.locator('input[type="file"][accept="image/*"]').setInputFiles({ name: 'logo.png', mimeType: 'image/png', buffer: LOGO });
  await page.getByAltText('Logo').waitFor();
  const preview = page.getByTestId('header-preview');
  expect((await preview.innerText()).split('\n').filter(Boolean)).toEqual([
    'BEAUTÉ ANALAMANGA', 'Lot II A 12, Analakely, Antananarivo', 'Tél: +261 34 12 345 67', 'NIF: 4001234567 STAT: 47711 11 2020 0 01234',
  ]);

  dialogs.answerNextConfirm(true);
  await page.getByRole('button', { name: 'Enregistrer la Configuration' }).click();
  await dialogs.waitForAlert('Configuration enregistrée avec succès !');
  expect(dialogs.confirms).toEqual(['Voulez-vous enregistrer ces modifications de configuration ?']);
  expect(await readTable(page, 'config')).toEqual([{
    id: 1, shopName: 'Beauté Analamanga', shopAddress: 'Lot II A 12, Analakely, Antananarivo', shopPhone: '+261 34 12 345 67',
    shopNIF: '4001234567', shopSTAT: '47711 11 2020 0 01234', tvaPercentage: 5.555, currency: 'Ar',
    logo: `data:image/png;base64,${LOGO.toString('base64')}`,
  }]);
  await page.locator('div.space-y-6', { has: page.getByRole('heading', { name: 'Configuration de la Boutique Cosmétique' }) })
    .first().screenshot({ path: `${SCREENSHOT_DIR}config.png` });

  // The form comes back from the stored record after a reload.
  await page.reload();
  await openTab(page, 'Configuration');
  await expect.poll(() => page.getByPlaceholder('Ex: 20').inputValue()).toBe('5.555');
  expect(await page.getByAltText('Logo').getAttribute('src')).toMatch(/^data:image\/png;base64,/);
  expect(app.errors).toEqual([]);
});

it('erases everything after two Yes and reloads on an empty database whose ids start at 1', async () => {
  const app = await launchApp();
  const { page, dialogs } = app;
  await page.evaluate(() => localStorage.setItem('brivanto-default-invoice-format', 'THERMAL'));
  await openTab(page, 'Personnel');
  for (const name of ['Rabe', 'Rasoa']) {
    await page.getByRole('button', { name: 'Ajouter un membre' }).click();
    await page.getByPlaceholder('Prénom', { exact: true }).fill('Hery');
    await page.getByPlaceholder('Nom de famille').fill(name);
    await page.getByPlaceholder('Adresse complète').fill('Ivato');
    dialogs.answerNextConfirm(true);
    await page.getByRole('button', { name: 'Ajouter', exact: true }).click();
    await page.getByRole('cell', { name: `${name} Hery` }).waitFor();
  }

  await openTab(page, 'Configuration');
  const asked = dialogs.confirms.length;
  dialogs.answerConfirms(true, false);
  await page.getByRole('button', { name: 'Réinitialiser toutes les données' }).click();
  await expect.poll(() => dialogs.confirms.length).toBe(asked + 2);
  expect(dialogs.confirms.at(-1)).toBe("Dernière confirmation — remettre l'application à zéro total comme si elle n'avait jamais été utilisée ?");

  dialogs.answerConfirms(true, true);
  const reloaded = page.waitForURL(/\/index\.html\?reset=\d+$/);
  await page.getByRole('button', { name: 'Réinitialiser toutes les données' }).click();
  await dialogs.waitForAlert("✅ Réinitialisation complète effectuée. L'application va redémarrer.");
  await reloaded;
  await page.waitForSelector('#root > *');
  expect(await page.evaluate(() => localStorage.length)).toBe(0);
  await openTab(page, 'Personnel');
  await page.getByText('0 membre(s) enregistré(s)').waitFor();
  await page.getByRole('button', { name: 'Ajouter un membre' }).click();
  await page.getByPlaceholder('Prénom', { exact: true }).fill('Aina');
  await page.getByPlaceholder('Nom de famille').fill('Andria');
  await page.getByPlaceholder('Adresse complète').fill('Ivato');
  dialogs.answerNextConfirm(true);
  await page.getByRole('button', { name: 'Ajouter', exact: true }).click();
  await page.getByRole('cell', { name: 'Andria Aina' }).waitFor();
  const ids = await page.evaluate(
    () =>
      new Promise<unknown>((resolve) => {
        const request = indexedDB.open('DravolinDb');
        request.onsuccess = () => {
          const keys = request.result.transaction('personnel').objectStore('personnel').getAllKeys();
          keys.onsuccess = () => resolve(keys.result);
        };
      }),
  );
  expect(ids).toEqual([1]);
  expect(app.errors).toEqual([]);
});
