import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { launchApp } from '../harness/browser';
import { seed } from '../harness/database';

const SCREENSHOT_DIR = new URL('../../../docs/screenshots/', import.meta.url).pathname;
const HOUR_MS = 3_600_000;

/** Clicks a button that saves a PDF (a download outside the shell); its file name and its text. */
async function savedPdf(page: Page, button: Locator): Promise<{ name: string; text: string }> {
  const [download] = await Promise.all([page.waitForEvent('download'), button.click()]);
  const file = join(mkdtempSync(join(tmpdir(), 'tableau-de-bord-')), download.suggestedFilename());
  await download.saveAs(file);
  return { name: download.suggestedFilename(), text: execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' }) };
}

/** Midday of today's UTC day, which the dashboard's dates start at, in the page's local day. */
async function todayNoon(page: Page): Promise<number> {
  return page.evaluate(() => {
    const now = new Date();
    return new Date(now.getUTCFullYear(), now.getUTCMonth(), now.getUTCDate(), 12).getTime();
  });
}

it('shows the day, the ranges, the newest sales and the low stocks, and follows a range card', async () => {
  const app = await launchApp();
  const { page } = app;
  await page.getByText('Stock cosmétique optimisé').waitFor();
  const noon = await todayNoon(page);
  const entered = noon - 400 * 24 * HOUR_MS;
  await seed(
    page,
    'products',
    [
      ['Crème visage karité', 24, 4_500], ['Savon noir', 3, 800], ['Lait corporel coco', 5, 6_000],
      ['Sérum éclat', 0, 12_000], ['Huile d’argan', 40, 9_000], ['Baume lèvres', 2.5, 1_500],
    ].map(([name, currentStock, buyPrice]) => ({
      name, currentStock, buyPrice, sellPrice: (buyPrice as number) * 1.4, unit: 'PIÈCE', entryDate: entered, lastUpdated: entered,
    })),
    ['entryDate', 'lastUpdated'],
  );
  await seed(
    page,
    'sales',
    [
      [noon - 50 * HOUR_MS, 18_000, 4_000, 'ESPECE'], [noon - 2 * HOUR_MS, 25_200, 7_200, 'ESPECE'],
      [noon - HOUR_MS, 12_600, 3_600, 'MOBILE_MONEY'], [noon, 8_400, 2_400, 'ESPECE'],
    ].map(([date, totalAmount, totalProfit, paymentMethod]) => ({
      date, totalAmount, totalProfit, paymentMethod, isCredit: false, isSpecialCustomerProfit: false, shiftId: 1,
    })),
    ['date'],
  );
  await seed(
    page,
    'credits',
    [
      { contactId: 1, type: 'CREDIT_CLIENT', amount: 30_000, originalAmount: 50_000, remainingAmount: 30_000, date: noon - HOUR_MS, status: 'PARTIAL', description: '' },
      { contactId: 2, type: 'CREDIT_FOURNISSEUR', amount: 90_000, originalAmount: 90_000, date: noon, status: 'PENDING', description: '' },
    ],
    ['date'],
  );
  await page.reload();

  const figure = (testId: string) => page.getByTestId(testId).innerText();
  await expect.poll(() => figure('today-sales')).toBe('46.200 Ar');
  expect(await figure('today-profit')).toBe('13.200 Ar');
  expect(await figure('customer-credits')).toBe('30.000 Ar');
  // 24 × 4500 + 3 × 800 + 5 × 6000 + 40 × 9000 + 2.5 × 1500
  expect(await figure('total-stock-value')).toBe('504.150 Ar');
  expect(await figure('day-stock-value')).toBe('504.150 Ar');
  expect(await page.getByTestId('recent-sales').locator('tr').allInnerTexts()).toEqual([
    expect.stringMatching(/^FAC-00004\s+8\.400 Ar\s+ESPECE/),
    expect.stringMatching(/^FAC-00003\s+12\.600 Ar\s+MOBILE_MONEY/),
    expect.stringMatching(/^FAC-00002/),
    expect.stringMatching(/^FAC-00001/),
  ]);
  expect(await page.getByTestId('low-stock-row').allInnerTexts()).toEqual([
    'Savon noir\nQTE: 3', 'Lait corporel coco\nQTE: 5', 'Sérum éclat\nQTE: 0', 'Baume lèvres\nQTE: 2.5',
  ]);
  await app.screenshot('dashboard', SCREENSHOT_DIR);
  await page.getByTestId('content-area').evaluate((area) => area.scrollTo(0, area.scrollHeight));
  await app.screenshot('dashboard-lower');

  const lowStock = await savedPdf(page, page.getByRole('button', { name: 'Générer PDF stocks cosmétiques bas' }));
  expect(lowStock.name).toBe('stocks-bas.pdf');
  expect(lowStock.text).toMatch(/Liste des stocks cosmétiques bas\s+Produit cosmétique\s+Quantité restante\s+Savon noir\s+3\s+Lait corporel coco\s+5\s+Sérum éclat\s+0\s+Baume lèvres\s+2.5\s*$/);
  const invoice = await savedPdf(page, page.getByRole('button', { name: 'Rééditer la facture' }).nth(1));
  expect(invoice.name).toBe('Facture_FAC-000003_A4.pdf');
  expect(invoice.text).toMatch(/MODE DE PAIEMENT: MOBILE_MONEY/);

  const salesCard = page.getByTestId('range-sales-card');
  await salesCard.getByLabel('Date début').fill(new Date(noon - 72 * HOUR_MS).toISOString().slice(0, 10));
  await expect.poll(() => figure('range-sales')).toBe('64.200 Ar');
  expect(app.errors).toEqual([]);
});
