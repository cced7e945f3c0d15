import { execFileSync } from 'node:child_process';
import { expect, it } from 'vitest';
import { launchApp } from '../harness/browser';
import { seed } from '../harness/database';

const SCREENSHOT_DIR = new URL('../../../docs/screenshots/', import.meta.url).pathname;
const COMPANIONS = /\/assets\/(html2canvas|purify|index\.es)[\w.-]*\.js$/;

const day = Date.UTC(2026, 4, 1);
const product = (name: string, buyPrice: number, currentStock: number) => ({
  name, buyPrice, sellPrice: buyPrice * 2, currentStock, unit: 'PIÈCE', entryDate: day, lastUpdated: day,
});

it('prints a purchase order as a download; the PDF writer never loads its companions', async () => {
  const app = await launchApp();
  const { page } = app;
  const requests: string[] = [];
  page.on('request', (request) => requests.push(new URL(request.url()).pathname));
  const nav = page.getByRole('navigation', { name: 'Navigation principale' });
  const openProducts = async () => {
    await nav.getByRole('button', { name: 'Produits cosmétiques' }).click();
    await page.getByRole('heading', { name: 'Bon de commande fournisseur' }).waitFor();
  };
  await openProducts();
  await seed(page, 'products', [product('Crème de jour', 2500, 4), product('Savon noir', 800, 12)], ['entryDate', 'lastUpdated']);
  await seed(page, 'contacts', [{ name: 'Madacosmé', type: 'FOURNISSEUR', phone: '020 22 333 44', address: 'Ankorondrano', balance: 0 }]);
  await page.reload();
  await openProducts();

  const builder = page.getByRole('region', { name: 'Bon de commande fournisseur' });
  await builder.getByRole('combobox', { name: /^Fournisseur/ }).selectOption({ label: 'Madacosmé' });
  // A product chooser's list opens under it.
  await builder.getByLabel('Produit cosmétique').click();
  await page.getByRole('option', { name: 'Crème de jour', exact: true }).click();
  await builder.getByLabel('Quantité à commander').fill('3');
  await builder.getByRole('button', { name: 'Ajouter une ligne' }).click();
  await builder.getByLabel('Produit cosmétique').nth(1).click();
  await page.getByRole('option', { name: 'Savon noir', exact: true }).click();
  await builder.getByLabel('Quantité à commander').nth(1).fill('1.5');
  await builder.getByLabel('P.U achat').nth(1).fill('1000');
  await builder.getByPlaceholder(/délai de livraison/).fill('Livraison sous 8 jours.');
  await expect.poll(() => builder.getByTestId('purchase-order-total').innerText()).toBe('9.000 Ar');
  await builder.scrollIntoViewIfNeeded();
  await app.screenshot('purchase-order-builder', SCREENSHOT_DIR);
  expect(requests.filter((path) => COMPANIONS.test(path))).toEqual([]);

  const download = page.waitForEvent('download');
  await builder.getByRole('button', { name: 'Générer PDF A4' }).click();
  const file = await download;
  expect(file.suggestedFilename()).toMatch(/^Bon_de_commande_BC-\d{14}_A4\.pdf$/);
  const text = execFileSync('pdftotext', ['-raw', await file.path(), '-'], { encoding: 'utf8' });
  for (const line of ['FOURNISSEUR:', 'MADACOSMÉ', 'Contact: 020 22 333 44', 'Crème de jour PIÈCE 3 2.500 Ar 7.500 Ar', 'Savon noir PIÈCE 1.5 1.000 Ar 1.500 Ar', 'TOTAL ESTIMATIF: 9.000 Ar', 'Livraison sous 8 jours.']) {
    expect(text).toContain(line);
  }
  expect(requests.filter((path) => COMPANIONS.test(path))).toEqual([]);
  await expect.poll(() => builder.getByRole('button', { name: 'Générer PDF A4' }).isEnabled()).toBe(true);
  expect(app.dialogs.alerts).toEqual([]);
  expect(app.errors).toEqual([]);
});
