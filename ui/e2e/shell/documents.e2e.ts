import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { seed } from '../harness/database';
import { launchShell, useFailureScreenshots, type ShellApp } from '../harness/shell';

const SAVE_FAILED = "Impossible d'enregistrer le fichier PDF.";

describe('saving a PDF in the shell', () => {
  const folder = mkdtempSync(path.join(tmpdir(), 'velorane-pdf-'));
  const chosen = path.join(folder, 'Bon de commande.pdf');
  // The folder does not exist: the host refuses the write.
  const unwritable = path.join(folder, 'absent', 'Bon de commande.pdf');
  let app: ShellApp;
  const requested: string[] = [];
  const generate = () => app.page.getByRole('button', { name: 'Générer PDF A4' }).click();
  const saveDialogs = () => app.dialogLog().filter((record) => record.kind === 'save');
  const messages = () => app.dialogLog().filter((record) => record.kind === 'message');
  const waitUntilIdle = () => app.page.getByRole('button', { name: 'Générer PDF A4' }).waitFor();

  beforeAll(async () => {
    app = await launchShell({ dialogs: { save: [chosen, null, unwritable] } });
    const { page } = app;
    page.on('request', (request) => requested.push(request.url()));
    const openProducts = async () => {
      await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: 'Produits cosmétiques' }).click();
      await page.getByRole('heading', { name: 'Bon de commande fournisseur' }).waitFor();
    };
    await openProducts();
    const day = Date.UTC(2026, 4, 1);
    await seed(page, 'products', [{ name: 'Crème de jour', buyPrice: 2500, sellPrice: 4000, currentStock: 4, unit: 'PIÈCE', entryDate: day, lastUpdated: day }], ['entryDate', 'lastUpdated']);
    await seed(page, 'contacts', [{ name: 'Madacosmé', type: 'FOURNISSEUR', phone: '020 22', address: '', balance: 0 }]);
    await app.reload();
    await openProducts();
    await page.getByRole('combobox', { name: /^Fournisseur/ }).selectOption({ label: 'Madacosmé' });
    // A product chooser's list opens under it.
    await page.getByLabel('Produit cosmétique').click();
    await page.getByRole('option', { name: 'Crème de jour', exact: true }).click();
    await page.getByLabel('Quantité à commander').fill('3');
  });
  afterAll(async () => {
    await app?.close();
    rmSync(folder, { recursive: true, force: true });
  });
  useFailureScreenshots(() => app);

  it('writes the file at the chosen path, and a PDF reader reads it', async () => {
    await generate();
    const dialog = await app.waitForDialog('save');
    expect(dialog.defaultPath).toMatch(/^Bon_de_commande_BC-\d{14}_A4\.pdf$/);
    expect(dialog.filters?.map(({ name, extensions }) => ({ name, extensions }))).toEqual([{ name: 'Document PDF', extensions: ['pdf'] }]);
    await expect.poll(() => existsSync(chosen), { timeout: 10_000 }).toBe(true);
    await waitUntilIdle();
    const text = execFileSync('pdftotext', ['-raw', chosen, '-'], { encoding: 'utf8' });
    expect(text).toContain('BON DE COMMANDE');
    expect(text).toContain('MADACOSMÉ');
    expect(text).toContain('TOTAL ESTIMATIF: 7.500 Ar');
    expect(messages()).toEqual([]);
    // The writer never asks for its companions.
    const scripts = requested;
    expect(scripts.filter((name) => /\/assets\/(html2canvas|purify|index\.es)/.test(name))).toEqual([]);
  });

  it('writes and shows nothing when the dialog is closed', async () => {
    await generate();
    await expect.poll(() => saveDialogs().length).toBe(2);
    await waitUntilIdle();
    await app.page.waitForTimeout(500);
    expect(readdirSync(folder)).toEqual(['Bon de commande.pdf']);
    expect(messages()).toEqual([]);
  });

  it('tells the user in French when the write is refused', async () => {
    await generate();
    const message = await app.waitForDialog('message', undefined, 10_000);
    expect(message.message).toBe(SAVE_FAILED);
    expect(saveDialogs()).toHaveLength(3);
    expect(existsSync(unwritable)).toBe(false);
    expect(messages()).toHaveLength(1);
  });
});
