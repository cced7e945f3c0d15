import { expect, it } from 'vitest';
import { launchApp } from '../harness/browser';
import { readTable } from '../harness/database';

const SCREENSHOT_DIR = new URL('../../../docs/screenshots/', import.meta.url).pathname;
const ARTIFACTS = new URL('../artifacts/', import.meta.url).pathname;

it('sells on the main road: a cash sale, a credit sale to a walk-in customer, and an edit from the history', async () => {
  const app = await launchApp();
  const { page, dialogs } = app;
  const nav = page.getByRole('navigation', { name: 'Navigation principale' });
  const go = (tab: string) => nav.getByRole('button', { name: tab }).click();

  // Two products, entered on the products screen.
  await go('Produits cosmétiques');
  for (const [name, quantity, buy, sell] of [['Crème karité', '10', '3000', '5000'], ['Savon coco', '3', '800', '1200']]) {
    await page.getByRole('button', { name: 'Nouveau Cosmétique' }).click();
    await page.getByPlaceholder('Ex: Crème visage, parfum, savon, lotion').fill(name);
    await page.getByPlaceholder('Quantité > 0').fill(quantity);
    await page.getByPlaceholder('Prix de revient').fill(buy);
    await page.getByPlaceholder('Prix public').fill(sell);
    dialogs.answerNextConfirm(true);
    await page.getByRole('button', { name: 'Valider / Ajouter au stock' }).click();
    await page.getByRole('button', { name: 'Nouveau Cosmétique' }).waitFor();
  }
  // The shop's VAT rate, as the configuration screen stores it.
  await page.evaluate(async () => {
    const database = await new Promise<IDBDatabase>((resolve, reject) => {
      const request = indexedDB.open('DravolinDb');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const tx = database.transaction('config', 'readwrite');
    tx.objectStore('config').add({ shopName: 'Beauté Analamanga', shopAddress: 'Analakely', shopPhone: '034 00 000 00', shopNIF: '', shopSTAT: '', tvaPercentage: 20, currency: 'Ar', logo: '' });
    await new Promise((resolve) => (tx.oncomplete = resolve));
    database.close();
  });
  await page.reload();

  // No sale before a shift is open.
  await go('Vente rapide');
  await page.getByText('Action Requise: Ouvrir une recette avant de vendre.').waitFor();
  const tile = (name: string) => page.getByTestId('product-tiles').getByRole('button', { name: new RegExp(name) });
  expect(await tile('Crème karité').isDisabled()).toBe(true);
  await page.waitForTimeout(300);
  await app.screenshot('sales-no-shift', ARTIFACTS);

  await go('Recette');
  await page.getByPlaceholder('0 Ar').fill('20000');
  dialogs.answerNextConfirm(true);
  await page.getByRole('button', { name: 'Ouvrir la Recette' }).click();
  await page.getByText('OUVERT', { exact: true }).waitFor();

  // A cash sale of 2 × Crème karité and 1 × Savon coco with VAT 20 %.
  await go('Vente rapide');
  await page.getByRole('heading', { name: 'Vente rapide de produits cosmétiques' }).waitFor();
  await tile('Crème karité').click();
  await tile('Crème karité').click();
  await tile('Savon coco').click();
  await expect.poll(() => page.getByTestId('cart-line').count()).toBe(3);
  const totals = page.getByTestId('totals-block');
  expect(await page.getByTestId('sale-total').innerText()).toBe('13.440');
  expect((await page.getByTestId('vat-lines').innerText()).split(/\s*\n\s*/)).toEqual([
    'Total vente HT', '11.200 Ar', 'TVA (20%)', '2.240 Ar', 'Le total à régler = vente + TVA',
  ]);
  expect(await totals.getByText('3 articles').count()).toBe(1);
  await page.mouse.move(0, 0);
  await page.getByTestId('content-area').evaluate((area) => area.scrollTo(0, 0));
  await page.waitForTimeout(300);
  await app.screenshot('sales-screen', ARTIFACTS);
  // In the main window's 820 pixels of height the view grows with the cart and the page scrolls
  // down to the totals.
  await totals.scrollIntoViewIfNeeded();
  await page.waitForTimeout(300);
  await app.screenshot('sales-cart', SCREENSHOT_DIR);

  dialogs.answerNextConfirm(true);
  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Valider la Transaction' }).click();
  await page.getByRole('heading', { name: 'Vente Validée !' }).waitFor();
  expect((await download).suggestedFilename()).toBe('Facture_FAC-000001_A4.pdf');
  expect(dialogs.confirms.at(-1)).toBe('Souhaitez-vous valider cette vente et enregistrer la transaction ?');
  expect(await page.getByText('Facture cosmétique générée:').innerText()).toBe('Facture cosmétique générée: FAC-000001');
  await page.waitForTimeout(300);
  await app.screenshot('sales-success', SCREENSHOT_DIR);
  await page.getByRole('button', { name: 'Nouvelle Vente' }).click();
  await expect.poll(() => tile('Savon coco').innerText()).toContain('STOCK: 2');

  await go('Comptabilité');
  await expect.poll(() => page.getByTestId('total-income').innerText()).toBe('13.440 Ar');

  // On credit to a walk-in customer: a new client, its balance and its debt.
  await go('Vente rapide');
  await tile('Savon coco').click();
  await page.getByRole('button', { name: 'DETTE CLIENT' }).click();
  const post = page.getByRole('button', { name: 'Valider la Transaction' });
  expect(await post.isDisabled()).toBe(true);
  await page.getByPlaceholder('Nom du client').fill('  Rakoto Jean ');
  await page.getByPlaceholder('Contact').fill('034 12 345 67');
  await page.getByText(/^Après validation, 1\.440 Ar sera ajouté automatiquement/).waitFor();
  dialogs.answerNextConfirm(true);
  await post.click();
  await page.getByRole('heading', { name: 'Vente Validée !' }).waitFor();
  await page.getByRole('button', { name: 'Nouvelle Vente' }).click();

  await go('Clients & Fournisseurs');
  const card = page.getByTestId('contact-card').filter({ hasText: 'Rakoto Jean' });
  await expect.poll(() => card.getByTestId('contact-balance').innerText()).toMatch(/^1\.440 Ar\s*Dû$/);
  await go('Dettes');
  await page.getByText('"Vente à dette #2"').first().waitFor();
  expect(await readTable(page, 'credits')).toMatchObject([
    { contactId: 1, amount: 1440, originalAmount: 1440, status: 'PENDING', description: 'Vente à dette #2' },
  ]);

  // The cash sale reopened from the history: one more Savon coco.
  await go('Vente rapide');
  const rows = page.getByTestId('history-rows').getByRole('row');
  await expect.poll(() => rows.count()).toBe(2);
  expect(await rows.nth(0).innerText()).toMatch(/Rakoto Jean\s+DETTE CLIENT\s+1\.440 Ar$/);
  await page.getByPlaceholder('Recherche : date, montant, client, mode de paiement...').fill('espèce');
  await expect.poll(() => rows.count()).toBe(1);
  await rows.first().click();
  await page.getByRole('heading', { name: 'Modification Facture #1' }).waitFor();
  await expect.poll(() => page.getByTestId('cart-line').count()).toBe(3);
  await page.getByTestId('cart-line').nth(2).getByRole('button', { name: 'Augmenter la quantité' }).click();
  expect(await page.getByTestId('sale-total').innerText()).toBe('14.880');
  dialogs.answerNextConfirm(true);
  await page.getByRole('button', { name: 'Enregistrer Modification' }).click();
  await page.getByRole('heading', { name: 'Vente Validée !' }).waitFor();
  expect(await page.getByText('Facture cosmétique générée:').innerText()).toContain('FAC-000001');

  await go('Comptabilité');
  await expect.poll(() => page.getByTestId('total-income').innerText()).toBe('14.880 Ar');
  const journal = await readTable(page, 'financialTransactions');
  expect(journal).toMatchObject([{ amount: 14880, description: 'Vente modifiée #1', referenceId: 1 }]);
  const stock = (await readTable(page, 'products')).map((product) => product.currentStock);
  expect(stock).toEqual([8, 0]);
  expect(dialogs.alerts).toEqual([]);
  expect(dialogs.unexpectedConfirms).toEqual([]);
  expect(app.errors).toEqual([]);
});
