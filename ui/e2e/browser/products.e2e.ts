import { expect, it } from 'vitest';
import { launchApp } from '../harness/browser';
import { readTable } from '../harness/database';

const SCREENSHOT_DIR = new URL('../../../docs/screenshots/', import.meta.url).pathname;

it('enters, restocks, corrects and deletes products', async () => {
  const app = await launchApp();
  const { page, dialogs } = app;
  await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: 'Produits cosmétiques' }).click();
  await page.getByRole('heading', { name: 'GESTION DES PRODUITS' }).waitFor();
  await page.getByText('Aucune entrée trouvée').waitFor();
  const rows = page.getByTestId('catalogue-rows').getByRole('row');
  const rowOf = (name: string) => rows.filter({ hasText: name });

  const enter = async (fields: { name: string; quantity: string; buy: string; sell: string; label?: string }, shot?: string) => {
    await page.getByRole('button', { name: 'Nouveau Cosmétique' }).click();
    await page.getByPlaceholder('Ex: Crème visage, parfum, savon, lotion').fill(fields.name);
    if (fields.label) {
      await page.getByLabel('Unité de Mesure').selectOption('autre');
      await page.getByPlaceholder('Ex: Flacon, tube, pot, boîte').fill(fields.label);
    }
    await page.getByPlaceholder('Quantité > 0').fill(fields.quantity);
    await page.getByPlaceholder('Prix de revient').fill(fields.buy);
    await page.getByPlaceholder('Prix public').fill(fields.sell);
    if (shot) await app.screenshot(shot, SCREENSHOT_DIR);
    dialogs.answerNextConfirm(true);
    await page.getByRole('button', { name: 'Valider / Ajouter au stock' }).click();
    await page.getByRole('button', { name: 'Nouveau Cosmétique' }).waitFor();
  };

  await enter({ name: 'Crème visage', quantity: '10', buy: '1000', sell: '1500' });
  await enter({ name: 'Savon noir', quantity: '3', buy: '500', sell: '800', label: 'Pain' }, 'products-form');
  await expect.poll(() => rows.count()).toBe(2);
  expect(await rowOf('Savon noir').innerText()).toContain('Pain');

  await enter({ name: 'crème VISAGE', quantity: '2.5', buy: '1100', sell: '1600' });
  await dialogs.waitForAlert('Total stock : 10 + 2.5 = 12.5.');
  await expect.poll(() => rowOf('Crème visage').innerText()).toContain('12.5 UNITÉS');
  await expect.poll(() => page.getByTestId('history-count').innerText()).toBe('3 ENTRÉES');

  // Savon noir down by one.
  await rowOf('Savon noir').getByRole('button', { name: 'MODIF' }).click();
  const modal = page.getByRole('dialog');
  await modal.getByPlaceholder('Ex: 10 ou -3').fill('-1');
  await expect.poll(() => modal.getByLabel('Total').innerText()).toBe('2');
  await app.screenshot('products-modal', SCREENSHOT_DIR);
  dialogs.answerNextConfirm(true);
  await modal.getByRole('button', { name: 'Enregistrer les modifications' }).click();
  await modal.waitFor({ state: 'detached' });
  await expect.poll(() => rowOf('Savon noir').innerText()).toContain('2 UNITÉS');
  expect(dialogs.confirms.at(-1)).toBe('Confirmer la modification du produit cosmétique "Savon noir" ?\n\nStock réel : 3 → 2 (-1)');
  await app.screenshot('products-screen', SCREENSHOT_DIR);

  // Delete Crème visage with its movements.
  dialogs.answerNextConfirm(true);
  await rowOf('Crème visage').getByRole('button', { name: 'SUPPR.' }).click();
  await expect.poll(() => rows.count()).toBe(1);
  expect(dialogs.confirms.at(-1)).toContain('Produit cosmétique : Crème visage\nStock actuel : 12.5');
  await expect.poll(() => page.getByTestId('history-count').innerText()).toBe('1 ENTRÉES');
  expect(await page.getByText('Totaux généraux').locator('..').innerText()).toContain('1.000 Ar');

  const stored = { products: await readTable(page, 'products'), stockMovements: await readTable(page, 'stockMovements') };
  expect(stored.products).toEqual([
    expect.objectContaining({ name: 'Savon noir', currentStock: 2, unit: 'autre', otherUnit: 'Pain', buyPrice: 500, sellPrice: 800 }),
  ]);
  const savonId = stored.products[0].id;
  expect(stored.stockMovements.map((m) => [m.productId, m.type, m.previousStock, m.newStock, m.comment])).toEqual([
    [savonId, 'IN', 0, 3, 'Création nouveau produit cosmétique avec quantité initiale (Pain)'],
    [savonId, 'ADJUST', 3, 2, 'Ajustement stock réel depuis Produits cosmétiques — sortie/correction -1'],
  ]);
  expect(dialogs.unexpectedConfirms).toEqual([]);
  expect(dialogs.pendingAnswers).toBe(0);
  expect(app.errors).toEqual([]);
});
