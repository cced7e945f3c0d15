import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, expect, it } from 'vitest';
import { launchShell } from '../harness/shell';

const folder = mkdtempSync(path.join(tmpdir(), 'velorane-shell-backup-'));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

const openTab = (page: Page, label: string) =>
  page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: label }).click();

async function addMember(page: Page, first: string, last: string) {
  await page.getByRole('button', { name: 'Ajouter un membre' }).click();
  await page.getByPlaceholder('Prénom', { exact: true }).fill(first);
  await page.getByPlaceholder('Nom de famille').fill(last);
  await page.getByPlaceholder('Adresse complète').fill('Ivato');
  await page.getByRole('button', { name: 'Ajouter', exact: true }).click();
  await page.getByRole('cell', { name: `${last} ${first}` }).waitFor();
}

const memberNames = (page: Page) => page.locator('tbody tr td:first-child').allInnerTexts();

it('saves a backup through the save dialog, and restores it over changed data with a reload', async () => {
  const file = path.join(folder, 'BOUTIQUE_COSMETIQUE_sauvegarde.qvbackup.json');
  // Yes to: two additions, the backup, a deletion, the restore.
  const app = await launchShell({ dialogs: { save: [file], open: [file], message: ['Yes', 'Yes', 'Yes', 'Yes', 'Yes'] } });
  const { page } = app;
  await openTab(page, 'Personnel');
  await addMember(page, 'Hery', 'Rabe');
  await addMember(page, 'Aina', 'Andria');

  await openTab(page, 'Configuration');
  await page.getByRole('button', { name: 'Créer une sauvegarde' }).click();
  await page.getByText(`Sauvegarde enregistrée avec succès : ${file}.`).waitFor();
  const saveDialog = await app.waitForDialog('save');
  expect(saveDialog.title).toBe('Enregistrer la sauvegarde boutique cosmétique');
  expect(saveDialog.defaultPath).toMatch(/^BOUTIQUE_COSMETIQUE_sauvegarde_\d{4}-\d{2}-\d{2}\.qvbackup\.json$/);
  const saved = JSON.parse(readFileSync(file, 'utf8'));
  expect(saved.appCode).toBe('VELORANE');
  expect(saved.tables.personnel.map((row: { lastName: string }) => row.lastName)).toEqual(['Rabe', 'Andria']);

  await openTab(page, 'Personnel');
  await page.getByRole('row', { name: /Rabe Hery/ }).hover();
  await page.getByRole('row', { name: /Rabe Hery/ }).getByRole('button', { name: 'Supprimer' }).click();
  await page.getByText('1 membre(s) enregistré(s)').waitFor();

  await openTab(page, 'Configuration');
  const reloaded = page.waitForURL(/\?restored=\d+$/, { timeout: 15_000 });
  await page.getByRole('button', { name: 'Restaurer une sauvegarde' }).click();
  await page.getByText('Restauration terminée. L’application va se recharger.').waitFor();
  await reloaded;
  await app.refreshPolyfill();
  await page.waitForSelector('#root > *');
  const question = await app.waitForDialog('message', (record) => record.message?.startsWith('Restaurer la sauvegarde du') ?? false);
  expect(question.message).toMatch(/^Restaurer la sauvegarde du \d{2}\/\d{2}\/\d{4} \d{2}:\d{2}:\d{2} \?\n\nAttention : /);
  expect(question.answer).toBe('Yes');

  await openTab(page, 'Personnel');
  await expect.poll(() => memberNames(page)).toEqual(['Andria Aina', 'Rabe Hery']);
  expect(app.dialogLog().filter((record) => record.kind === 'message' && record.buttons !== 'YesNo')).toEqual([]);
}, 90_000);
