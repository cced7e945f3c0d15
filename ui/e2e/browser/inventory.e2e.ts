import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { launchApp } from '../harness/browser';
import { seed } from '../harness/database';

const SCREENSHOT_DIR = new URL('../../../docs/screenshots/', import.meta.url).pathname;

/** Products entered on 5 January 2026, each as [name, stock, unit, the unit's own name when "autre"]. */
function seedProducts(page: Page, products: [string, number, string, string?][]): Promise<void> {
  const when = new Date(2026, 0, 5).getTime();
  const records = products.map(([name, currentStock, unit, otherUnit]) => ({
    name, currentStock, unit, ...(otherUnit ? { otherUnit } : {}), buyPrice: 1_000, sellPrice: 1_500, entryDate: when, lastUpdated: when,
  }));
  return seed(page, 'products', records, ['entryDate', 'lastUpdated']);
}

/** Clicks a button that saves a PDF (a download outside the shell); its file name and its text. */
async function savedPdf(page: Page, button: Locator): Promise<{ name: string; text: string }> {
  const [download] = await Promise.all([page.waitForEvent('download'), button.click()]);
  const file = join(mkdtempSync(join(tmpdir(), 'inventaire-')), download.suggestedFilename());
  await download.saveAs(file);
  return { name: download.suggestedFilename(), text: execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' }) };
}

it('lists the stock by name, records a manual inventory and deletes it', async () => {
  const app = await launchApp();
  const { page, dialogs } = app;
  await seedProducts(page, [
    ['Savon noir', 12, 'PIÈCE'], ['crème de jour', 4, 'autre', 'Pot'], ['Éclat sérum', 0.5, 'SACHET'], ['Huile d’argan', 20, 'autre', 'Flacon'],
  ]);
  // The interface's store does not see raw writes: read them afresh.
  await page.reload();
  await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: 'Inventaire' }).click();
  await page.getByRole('heading', { name: 'INVENTAIRE', exact: true }).waitFor();
  const rows = page.getByTestId('automatic-inventory-rows').locator('tr');
  await expect.poll(() => rows.count()).toBe(4);
  expect((await rows.allInnerTexts()).map((text) => text.split('\t').slice(1))).toEqual([
    ['Huile d’argan', '20', 'Flacon'], ['Savon noir', '12', 'PIÈCE'], ['crème de jour', '4', 'Pot'], ['Éclat sérum', '0.5', 'SACHET'],
  ]);

  await page.getByLabel('Responsable').fill('Rasoa');
  await page.getByLabel('Motif').fill('Fin de mois');
  await page.getByPlaceholder('Produit cosmétique 1').fill('Savon noir');
  await page.getByLabel('Stock théorique 1').fill('12');
  await page.getByLabel('Stock compté 1').fill('10');
  await page.getByPlaceholder('Écart, cassé, perdu...').first().fill('deux cassés');
  await page.getByRole('button', { name: 'Ajouter une ligne' }).click();
  await page.getByPlaceholder('Produit cosmétique 2').fill('crème de jour');
  await page.getByLabel('Stock théorique 2').fill('4');
  await page.getByLabel('Stock compté 2').fill('4.5');
  await page.getByPlaceholder("Remarques générales de l'inventaire...").fill('Réserve rangée.');
  const today = await page.evaluate(() => new Date().toISOString().slice(0, 10));
  const fromForm = await savedPdf(page, page.getByRole('button', { name: "Générer un PDF de l'inventaire" }).nth(1));
  expect(fromForm.name).toBe(`Inventaire_Manuel_${today}.pdf`);
  expect(fromForm.text).toMatch(/Responsable : Rasoa[\s\S]*Savon noir\s+12\s+10\s+-2\s+deux cassés\s+crème de jour\s+4\s+4.5\s+0.5[\s\S]*Notes : Réserve rangée\./);
  dialogs.answerNextConfirm(true);
  await page.getByRole('button', { name: "Enregistrer l'inventaire manuel" }).click();
  await dialogs.waitForAlert('Inventaire manuel enregistré.');
  const card = page.getByTestId('manual-inventory-card');
  await expect.poll(() => card.count()).toBe(1);
  expect(await card.innerText()).toContain('Responsable : Rasoa — 2 ligne(s)');
  expect(await card.innerText()).toContain('Motif : Fin de mois');
  expect(await page.getByLabel('Responsable').inputValue()).toBe('');

  expect((await savedPdf(page, card.getByRole('button', { name: 'PDF' }))).text).toMatch(/INVENTAIRE MANUEL[\s\S]*Motif : Fin de mois/);

  await page.getByPlaceholder('Recherche par produit cosmétique ou nombre...').fill('pot');
  await expect.poll(() => rows.count()).toBe(1);
  const automatic = await savedPdf(page, page.getByRole('button', { name: "Générer un PDF de l'inventaire" }).first());
  expect(automatic.name).toBe(`Inventaire_Automatique_${today}.pdf`);
  expect(automatic.text).toMatch(/Nombre de produits cosmétiques : 1\s[\s\S]*crème de jour\s+4\s+Pot\s*$/);
  await page.getByPlaceholder('Recherche par produit cosmétique ou nombre...').fill('');
  await expect.poll(() => rows.count()).toBe(4);
  await page.getByTestId('content-area').evaluate((area) => area.scrollTo(0, 0));
  await app.screenshot('inventory', SCREENSHOT_DIR);
  await page.getByTestId('content-area').evaluate((area) => area.scrollTo(0, area.scrollHeight));
  await app.screenshot('inventory-lower');

  dialogs.answerNextConfirm(true);
  await card.getByRole('button', { name: 'Supprimer' }).click();
  await page.getByText('Aucun inventaire manuel trouvé.').waitFor();
  expect(app.errors).toEqual([]);
});
