import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchShell, useFailureScreenshots, type ShellApp } from '../harness/shell';
import { clickAt, doubleClickAt, dragMouse, findWindow, moveMouse, resizeWindow, windowGeometry } from '../harness/x11';

const TITLE = 'VELORANE : GESTION PRODUITS COSMÉTIQUES';
const SCREENSHOTS = fileURLToPath(new URL('../../../docs/screenshots', import.meta.url));
const REFUSED = 'Action de fenêtre impossible.';

interface WindowState {
  x: number;
  y: number;
  width: number;
  height: number;
  screenWidth: number;
  screenHeight: number;
  maximized: boolean;
}

async function windowState(page: Page): Promise<WindowState> {
  return page.evaluate(async () => ({
    x: window.screenX,
    y: window.screenY,
    width: window.outerWidth,
    height: window.outerHeight,
    screenWidth: screen.availWidth,
    screenHeight: screen.availHeight,
    maximized: (await window.__VELORANE_HOST__!.invoke('plugin:window|is_maximized')) === true,
  }));
}

async function waitForWindow(page: Page, wanted: (s: WindowState) => boolean, what: string): Promise<WindowState> {
  const deadline = Date.now() + 8_000;
  let state = await windowState(page);
  while (!wanted(state)) {
    if (Date.now() > deadline) throw new Error(`window never became ${what}: ${JSON.stringify(state)}`);
    await new Promise((r) => setTimeout(r, 100));
    state = await windowState(page);
  }
  return state;
}

const isMaximized = (s: WindowState) => s.maximized && s.width === s.screenWidth && s.height === s.screenHeight;
const isNormal = (s: WindowState) => !s.maximized && s.width === 1280 && s.height === 820;

/** Screen coordinates of a point of the page (the window has no frame). */
async function onScreen(page: Page, x: number, y: number) {
  const { screenX, screenY } = await page.evaluate(() => ({ screenX: window.screenX, screenY: window.screenY }));
  return { x: screenX + x, y: screenY + y };
}

describe('frame in the shell', () => {
  let app: ShellApp;
  const consoleErrors: string[] = [];
  beforeAll(async () => {
    app = await launchShell({ dialogs: {} });
    app.page.on('console', (msg) => {
      if (msg.type() === 'error') consoleErrors.push(msg.text());
    });
  });
  afterAll(async () => {
    await app?.close();
  });
  useFailureScreenshots(() => app);

  it('shows the title bar with its drag region, title and three buttons', async () => {
    const bar = await app.page.evaluate(() => {
      const strip = document.querySelector('[data-testid="title-bar"]') as HTMLElement;
      const drag = document.querySelector('[data-testid="title-bar-drag"]') as HTMLElement;
      const title = strip.querySelector('span[data-velorane-drag-region]') as HTMLElement;
      const buttons = [...strip.querySelectorAll('button')];
      const region = (el: Element) => getComputedStyle(el).getPropertyValue('-webkit-app-region');
      const rect = (el: Element) => el.getBoundingClientRect().toJSON() as DOMRect;
      return {
        strip: rect(strip),
        background: getComputedStyle(strip).backgroundColor,
        border: getComputedStyle(strip).borderBottomColor,
        dragRight: rect(drag).right,
        dragRegion: region(drag),
        title: title.textContent,
        titleCentre: rect(title).left + rect(title).width / 2,
        titleEvents: getComputedStyle(title).pointerEvents,
        buttons: buttons.map((b) => ({ title: b.title, w: rect(b).width, h: rect(b).height, region: region(b) })),
        onTitle: document.elementFromPoint(rect(title).left + 5, 16) === drag,
        bandTop: document.querySelector('main')!.getBoundingClientRect().top,
      };
    });
    expect(bar.strip).toMatchObject({ top: 0, left: 0, width: 1280, height: 32 });
    expect(bar.background).toBe('rgb(194, 65, 12)');
    expect(bar.border).toBe('rgb(250, 204, 21)');
    expect(bar.dragRight).toBe(1280 - 138);
    expect(bar.dragRegion).toBe('drag');
    expect(bar.title).toBe(TITLE);
    expect(Math.abs(bar.titleCentre - 640)).toBeLessThanOrEqual(1);
    expect(bar.titleEvents).toBe('none');
    expect(bar.onTitle).toBe(true); // a press on the title lands on the drag layer
    expect(bar.buttons).toEqual(
      ['Minimiser', 'Agrandir / Restaurer', 'Fermer'].map((title) => ({ title, w: 46, h: 32, region: 'no-drag' })),
    );
    expect(bar.bandTop).toBe(32);
  });

  it('cuts a title longer than the strip less 320 pixels with an ellipsis, clear of the buttons', async () => {
    const cut = await app.page.evaluate(() => {
      const title = document.querySelector('[data-testid="title-bar"] span[data-velorane-drag-region]') as HTMLElement;
      const original = title.textContent;
      title.textContent = `${original} — ${'TRÈS LONG TITRE '.repeat(12)}`;
      const rect = title.getBoundingClientRect();
      const firstButton = document.querySelector('[data-testid="title-bar"] button')!.getBoundingClientRect();
      const result = {
        width: rect.width,
        right: rect.right,
        buttonsLeft: firstButton.left,
        overflowing: title.scrollWidth > title.clientWidth,
        textOverflow: getComputedStyle(title).textOverflow,
        lines: Math.round(rect.height),
      };
      title.textContent = original;
      return result;
    });
    expect(cut.width).toBeLessThanOrEqual(1280 - 320);
    expect(cut.right).toBeLessThan(cut.buttonsLeft);
    expect(cut.overflowing).toBe(true);
    expect(cut.textOverflow).toBe('ellipsis');
  });

  it('maximises and restores with the button; the glyph stays the same', async () => {
    const { page } = app;
    const before = await waitForWindow(page, isNormal, 'normal');
    const glyph = () => page.innerHTML('button[title="Agrandir / Restaurer"]');
    const glyphBefore = await glyph();

    await page.click('button[title="Agrandir / Restaurer"]');
    await waitForWindow(page, isMaximized, 'maximised');
    expect(await glyph()).toBe(glyphBefore);

    await page.click('button[title="Agrandir / Restaurer"]');
    const after = await waitForWindow(page, isNormal, 'restored');
    expect([after.x, after.y]).toEqual([before.x, before.y]);
  });

  it.each([
    ['the strip', 200],
    ['the title', 640],
  ])('maximises and restores with a double press on %s', async (_where, x) => {
    const { page } = app;
    await waitForWindow(page, isNormal, 'normal');
    // The second press of a double press (detail 2): what the drag service toggles on.
    const doublePress = async () => {
      await page.mouse.move(x, 16);
      await page.mouse.down({ clickCount: 2 });
      await page.mouse.up({ clickCount: 2 });
    };
    await doublePress();
    await waitForWindow(page, isMaximized, 'maximised');
    await doublePress();
    await waitForWindow(page, isNormal, 'restored');
  });

  // Real X input: a quick click must not leave the window following the pointer.
  it('maximises on a real double press and does not follow the mouse after a click', async () => {
    const { page } = app;
    const windowId = await findWindow(app.process.pid!);
    const start = await windowGeometry(windowId);
    const point = await onScreen(page, 200, 16);
    await clickAt(point.x, point.y);
    await moveMouse(point.x + 150, point.y + 100);
    await new Promise((r) => setTimeout(r, 500));
    expect(await windowGeometry(windowId)).toEqual(start);
    await doubleClickAt(point.x, point.y);
    await waitForWindow(page, isMaximized, 'maximised');
    // The strip has moved with the window: aim at it again.
    // Let the double-click interval pass, or the engine counts these as presses 3 and 4.
    await new Promise((r) => setTimeout(r, 700));
    const maximised = await windowGeometry(windowId);
    const onMaximised = { x: maximised.x + 200, y: maximised.y + 16 };
    await doubleClickAt(onMaximised.x, onMaximised.y);
    await waitForWindow(page, isNormal, 'restored');
  });

  it('shows the window-action message when the host refuses a window command', async () => {
    const { page } = app;
    await waitForWindow(page, isNormal, 'normal');
    await app.spy.failBridgeMember('toggleMaximizeWindow', 'Command toggle_maximize not allowed by ACL');
    try {
      await page.click('button[title="Agrandir / Restaurer"]');
      const box = await app.waitForDialog('message', (r) => (r.message ?? '').startsWith(REFUSED));
      expect(box).toMatchObject({ title: 'VELORANE', icon: 'info', buttons: 'Ok', owned: true });
      expect(box.message).toMatch(/^Action de fenêtre impossible\. \S.+\.$/);
      expect(consoleErrors.some((line) => line.includes('maximize') && line.includes('not allowed by ACL'))).toBe(true);
      expect((await windowState(page)).maximized).toBe(false);
    } finally {
      await app.spy.restoreBridge();
    }
  });

  it('saves screenshots of the frame at 1280 × 820 and 1100 × 700', async () => {
    const { page } = app;
    await waitForWindow(page, isNormal, 'normal');
    await page.click('nav button[data-tab="dashboard"]');
    await page.waitForTimeout(500);
    await app.screenshot('frame-1280x820', SCREENSHOTS);

    const windowId = await findWindow(app.process.pid!);
    await resizeWindow(windowId, 1100, 700);
    await page.waitForFunction(() => window.innerWidth === 1100 && window.innerHeight === 700);
    const row = await page.$eval('.bottom-nav-row', (r) => ({ scroll: r.scrollWidth, client: r.clientWidth }));
    expect(row.scroll).toBeGreaterThan(row.client);
    await page.waitForTimeout(300);
    await app.screenshot('frame-1100x700', SCREENSHOTS);
    await resizeWindow(windowId, 1280, 820);
    await page.waitForFunction(() => window.innerWidth === 1280 && window.innerHeight === 820);
  });
  // Last of this session: it leaves the window elsewhere on the screen.
  it('moves the window on a drag of the title, but never on a press on a window button', async () => {
    const { page } = app;
    const windowId = await findWindow(app.process.pid!);
    const start = await windowGeometry(windowId);

    const button = await onScreen(page, 1280 - 138 + 23 + 46, 16); // the maximise button
    await dragMouse(button.x, button.y, 0, 120, 8);
    await new Promise((r) => setTimeout(r, 300));
    expect(await windowGeometry(windowId)).toEqual(start);
    expect((await windowState(page)).maximized).toBe(false);

    const title = await onScreen(page, 640, 16);
    await dragMouse(title.x, title.y, -150, 90, 8);
    const moved = await waitForWindow(page, (s) => s.x !== start.x || s.y !== start.y, 'moved');
    expect(moved.x - start.x).toBeLessThan(-100);
    expect(moved.y - start.y).toBeGreaterThan(60);
  });
});

describe('closing the shell', () => {
  it('"Fermer" ends the program at once with exit code 0, without any question', async () => {
    const app = await launchShell({ dialogs: {} });
    await app.page.click('nav button[data-tab="products"]');
    await app.page.click('button[title="Fermer"]').catch(() => undefined); // the page goes away with the window
    const code = await Promise.race([
      app.exitCode(),
      new Promise<number>((_, reject) => setTimeout(() => reject(new Error('the shell is still running')), 10_000)),
    ]);
    expect(code).toBe(0);
    expect(app.dialogLog()).toEqual([]);
  });
});
