import { describe, expect, it } from 'vitest';
import { launchApp } from '../harness/browser';

const TITLE = 'VELORANE : GESTION PRODUITS COSMÉTIQUES';

const activeTabs = (page: import('playwright-core').Page) =>
  page.$$eval('nav [aria-current="page"]', (els) => els.map((e) => e.getAttribute('data-tab')));

describe('frame in a plain browser', () => {
  it('has no title bar, keeps the 32-pixel band empty and never scrolls the page', async () => {
    const app = await launchApp();
    const { page } = app;
    expect(await page.title()).toBe(TITLE);
    expect(await page.locator('[data-testid="title-bar"]').count()).toBe(0);
    expect(await page.locator('[data-velorane-drag-region]').count()).toBe(0);

    const band = await page.evaluate(() => {
      const main = document.querySelector('main')!.getBoundingClientRect();
      const hits = [20, 640, 1260].map((x) => document.elementFromPoint(x, 16) === document.querySelector('.frame'));
      return { mainTop: main.top, hits };
    });
    expect(band.mainTop).toBe(32);
    expect(band.hits).toEqual([true, true, true]); // nothing but the frame itself lies in the band

    await page.mouse.move(640, 400);
    await page.mouse.wheel(0, 2000);
    await page.waitForTimeout(200);
    expect(await page.evaluate(() => [window.scrollY, document.documentElement.scrollTop])).toEqual([0, 0]);
    const content = await page.$eval('[data-testid="content-area"]', (el) => {
      const style = getComputedStyle(el);
      const column = getComputedStyle(el.firstElementChild!);
      return {
        overflowY: style.overflowY,
        gutter: style.getPropertyValue('scrollbar-gutter'),
        overscroll: style.overscrollBehaviorY,
        endSpace: style.paddingBottom,
        columnMax: column.maxWidth,
      };
    });
    expect(content).toEqual({ overflowY: 'auto', gutter: 'stable', overscroll: 'contain', endSpace: '112px', columnMax: '1400px' });
    expect(app.errors).toEqual([]);
  });

  it('switches screens exit-before-enter, and re-choosing the active tab changes nothing', async () => {
    const { page } = await launchApp();
    await page.waitForTimeout(400);
    // Samples the animated containers on every frame while the switch runs.
    const sample = (click: string) =>
      page.evaluate(async (selector) => {
        const frames: Array<Array<{ tab: string; opacity: number; y: number }>> = [];
        const first = document.querySelector('[data-screen]');
        let running = true;
        const tick = () => {
          frames.push(
            [...document.querySelectorAll<HTMLElement>('[data-screen]')].map((el) => ({
              tab: el.dataset.screen!,
              opacity: Number(getComputedStyle(el).opacity),
              y: new DOMMatrix(getComputedStyle(el).transform).m42,
            })),
          );
          if (running) requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
        (document.querySelector(selector) as HTMLElement).click();
        await new Promise((r) => setTimeout(r, 900));
        running = false;
        return { frames, sameElement: document.querySelector('[data-screen]') === first };
      }, click);

    const again = await sample('nav button[data-tab="dashboard"]');
    expect(again.sameElement).toBe(true);
    expect(again.frames.every((f) => f.length === 1 && f[0].opacity === 1 && f[0].y === 0)).toBe(true);

    const { frames } = await sample('nav button[data-tab="personnel"]');
    expect(frames.every((f) => f.length <= 1)).toBe(true); // never both screens at once
    const seq = frames.flat();
    const firstNew = seq.findIndex((s) => s.tab === 'personnel');
    const leaving = seq.slice(0, firstNew).filter((s) => s.tab === 'dashboard');
    const entering = seq.slice(firstNew);
    expect(leaving.some((s) => s.opacity < 1 && s.y < 0 && s.y >= -10)).toBe(true);
    expect(entering[0].opacity).toBeLessThan(1);
    expect(entering.some((s) => s.y > 0 && s.y <= 10)).toBe(true);
    expect(entering.at(-1)).toEqual({ tab: 'personnel', opacity: 1, y: 0 });
  });

  it('shows the dashboard first, the date in the header and the year in the footer', async () => {
    const { page } = await launchApp();
    expect(await activeTabs(page)).toEqual(['dashboard']);
    await expect.poll(() => page.getAttribute('[data-screen]', 'data-screen')).toBe('dashboard');
    const expectedDate = await page.evaluate(() =>
      new Intl.DateTimeFormat('fr-MG', { day: 'numeric', month: 'long', year: 'numeric' }).format(new Date()),
    );
    expect(await page.textContent('[data-testid="header-date"]')).toBe(expectedDate);
    expect(await page.textContent('[data-testid="footer-rights"]')).toContain(String(new Date().getFullYear()));
    const header = await page.locator('header').boundingBox();
    expect(header?.height).toBe(64);
    // The header's buttons show capitals.
    expect(await page.locator('header button').allInnerTexts()).toEqual(['CONFIGURATION', 'VENTE RAPIDE COSMÉTIQUE']);
  });

  it('scrolls the ten tab buttons sideways at 1280 pixels and reaches the last one', async () => {
    const { page } = await launchApp();
    const row = await page.evaluate(() => {
      const row = document.querySelector('.bottom-nav-row') as HTMLElement;
      const buttons = [...row.querySelectorAll('button')].map((b) => b.getBoundingClientRect());
      return {
        count: buttons.length,
        scrollWidth: row.scrollWidth,
        clientWidth: row.clientWidth,
        widths: buttons.map((b) => b.width),
        gaps: buttons.slice(1).map((b, i) => Math.round(b.left - buttons[i].right)),
        heights: new Set(buttons.map((b) => b.height)).size,
        tops: new Set(buttons.map((b) => b.top)).size,
        navHeight: document.querySelector('nav')!.getBoundingClientRect().height,
        labels: [...row.querySelectorAll('button')].map((b) => b.textContent),
      };
    });
    expect(row.count).toBe(10);
    expect(row.labels).toEqual([
      'ACCEUIL', 'Configuration', 'Personnel', 'Clients & Fournisseurs', 'Produits cosmétiques',
      'Recette', 'Vente rapide', 'Dettes', 'Comptabilité', 'Inventaire',
    ]);
    expect(row.scrollWidth).toBeGreaterThan(row.clientWidth);
    for (const w of row.widths) expect(w).toBeGreaterThanOrEqual(126);
    expect(new Set(row.gaps)).toEqual(new Set([8]));
    expect(row.heights).toBe(1);
    expect(row.tops).toBe(1);
    expect(row.navHeight).toBeLessThanOrEqual(142);

    const last = page.locator('nav button[data-tab="inventory"]');
    await last.click(); // playwright scrolls the row to reach it
    expect(await page.$eval('.bottom-nav-row', (r) => r.scrollLeft)).toBeGreaterThan(0);
    expect(await activeTabs(page)).toEqual(['inventory']);
  });

  it('moves the highlight with the tab buttons and the header shortcuts', async () => {
    const { page } = await launchApp();
    await page.click('nav button[data-tab="products"]');
    expect(await activeTabs(page)).toEqual(['products']);
    await expect.poll(() => page.getAttribute('[data-screen]', 'data-screen')).toBe('products');

    await page.click('header button:has-text("Vente Rapide Cosmétique")');
    expect(await activeTabs(page)).toEqual(['pos']);
    await expect.poll(() => page.getAttribute('[data-screen]', 'data-screen')).toBe('pos');

    await page.click('header button:has-text("Configuration")');
    expect(await activeTabs(page)).toEqual(['config']);
    await expect.poll(() => page.getAttribute('[data-screen]', 'data-screen')).toBe('config');
  });

  it('lets a screen overlay cover the header and the bottom bar once the screen has settled', async () => {
    const { page } = await launchApp();
    await page.waitForSelector('[data-screen]'); // the store open, the screen shown
    await page.waitForTimeout(400); // entrance animation over
    const hits = await page.evaluate(() => {
      const overlay = document.createElement('div');
      overlay.className = 'overlay-backdrop';
      overlay.innerHTML = '<div class="overlay-panel" style="height:3000px;width:300px;background:#fff"></div>';
      document.querySelector('[data-screen]')!.appendChild(overlay);
      const inOverlay = (x: number, y: number) => overlay.contains(document.elementFromPoint(x, y));
      const panel = overlay.firstElementChild!.getBoundingClientRect();
      return { header: inOverlay(20, 60), nav: inOverlay(20, 800), panelHeight: panel.height };
    });
    expect(hits).toEqual({ header: true, nav: true, panelHeight: 820 - 64 });
  });

  it('applies the small-window rules at 1100 × 700', async () => {
    const { page } = await launchApp({ viewport: { width: 1100, height: 700 } });
    const sizes = await page.evaluate(() => {
      const overlay = document.createElement('div');
      overlay.className = 'overlay-backdrop';
      overlay.innerHTML = '<div class="overlay-panel" style="height:3000px"></div>';
      document.body.appendChild(overlay);
      return {
        panel: overlay.firstElementChild!.getBoundingClientRect().height,
        buttonSelect: getComputedStyle(document.querySelector('nav button')!).userSelect,
      };
    });
    expect(sizes).toEqual({ panel: 700 - 16, buttonSelect: 'none' });
  });

  it('caps the bottom bar at 168 pixels in a narrow window', async () => {
    const { page } = await launchApp({ viewport: { width: 600, height: 700 } });
    const nav = await page.evaluate(() => ({
      maxHeight: getComputedStyle(document.querySelector('nav')!).maxHeight,
      minButton: Math.min(...[...document.querySelectorAll('nav button')].map((b) => b.getBoundingClientRect().width)),
    }));
    expect(nav).toEqual({ maxHeight: '168px', minButton: 112 });
  });
});
