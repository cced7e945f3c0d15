import { expect, it } from 'vitest';
import { launchApp } from '../harness/browser';
import { seed } from '../harness/database';

// The history's rows stay one line high: a long client name is cut, never the payment or the amount.
it('keeps the payment and the amount of a sale with a very long client name inside the history panel', async () => {
  const app = await launchApp();
  const { page } = app;
  const nav = page.getByRole('navigation', { name: 'Navigation principale' });
  await nav.getByRole('button', { name: 'Vente rapide' }).click();
  await page.getByText('Historique des ventes').waitFor();
  const name = 'Rasoanaivo Andrianjafy Ravelomanantsoa Rakotondrabe Randriamampionona Hery Fanomezantsoa';
  await seed(page, 'sales', [
    { date: Date.UTC(2026, 4, 31, 11, 5), walkInCustomerName: name, totalAmount: 125000, totalProfit: 1, paymentMethod: 'MOBILE_MONEY', isCredit: false, shiftId: 1 },
  ], ['date']);
  await page.reload();
  await nav.getByRole('button', { name: 'Vente rapide' }).click();
  const row = page.getByTestId('history-rows').getByRole('row').filter({ hasText: '125.000 Ar' });
  await row.waitFor();
  const panel = await page.getByTestId('history-rows').evaluate((rows) => rows.closest('section')!.getBoundingClientRect().toJSON());
  const cells = await row.locator('td').evaluateAll((tds) => tds.map((td) => ({ text: td.textContent, box: td.getBoundingClientRect().toJSON() })));
  expect(cells.map((cell) => cell.text)).toEqual([expect.stringMatching(/^31\/05\/2026 /), name, 'MOBILE MONEY', '125.000 Ar']);
  for (const { box } of cells) {
    expect(box.right).toBeLessThanOrEqual(panel.right);
    expect(box.height).toBe(29);
  }
  await app.close();
});
