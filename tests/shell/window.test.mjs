// The real `velorane` on the test display: the main window as the window system sees
// it, the window commands, reload, zoom shortcuts, and the exit code of a close.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import {
  activeWindow, buildDir, connectPage, findWindow, invoke, runCases, screenshot, sleep, startShell,
  windowInfo, windowProps, withTimeout,
} from './harness.mjs';

if (!process.env.DISPLAY) {
  console.log('no X display: skipped');
  process.exit(77);
}

const TITLE = 'VELORANE : GESTION PRODUITS COSMÉTIQUES';
const shotDir = process.env.VELORANE_SHOT_DIR || path.join(buildDir, 'test-results');
mkdirSync(shotDir, { recursive: true });

const root = windowInfo(execFileSync('xwininfo', ['-root'], { encoding: 'utf8' }).match(/Window id: (0x[0-9a-f]+)/)[1]);
const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' });

async function until(what, check, ms = 5000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

const centred = (info) =>
  info.width === 1280 && info.height === 820 &&
  info.x === Math.floor((root.width - 1280) / 2) && info.y === Math.floor((root.height - 820) / 2);

let shell;
let page;
let win;

await runCases('shell window', [
  ['starts with its page loaded from the embedded assets', async () => {
    shell = await startShell();
    ({ page } = await connectPage(shell));
    assert.equal(page.url(), 'velorane://localhost/index.html');
    assert.equal(await page.title(), TITLE);
    win = await until('the main window', () => findWindow(TITLE, shell.proc.pid));
  }],

  ['window: 1280 x 820, centred, focused, not maximised', async () => {
    const info = await until('a mapped, centred window', () => {
      const i = windowInfo(win);
      return i.mapState === 'IsViewable' && centred(i) ? i : null;
    });
    assert.ok(centred(info), JSON.stringify(info));
    assert.equal(await page.evaluate(() => `${window.innerWidth}x${window.innerHeight}`), '1280x820');
    assert.equal(activeWindow(), Number(win), 'the window has the focus');
    assert.doesNotMatch(windowProps(win), /_NET_WM_STATE_MAXIMIZED/);
    assert.deepEqual((await invoke(page, 'plugin:window|is_maximized', { label: 'main' })).value, false);
  }],

  ['window: no system frame, minimum size 1100 x 700, title and 16-px icon', async () => {
    const props = windowProps(win);
    // Motif hints: flags = decorations, decorations = none.
    const motif = /_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = (.*)/.exec(props);
    assert.ok(motif, 'motif hints set');
    const [flags, , decorations] = motif[1].split(',').map((s) => Number(s.trim()));
    assert.ok(flags & 2, 'decorations hint given');
    assert.equal(decorations, 0, 'no decorations');
    assert.match(props, /program specified minimum size: 1100 by 700/);
    assert.ok(props.includes(`_NET_WM_NAME(UTF8_STRING) = "${TITLE}"`), 'title');
    assert.match(props, /_NET_WM_ICON\(CARDINAL\) =\s+Icon \(16 x 16\)/);
    // The frame the window manager draws, if any, has no extent.
    const extents = /_NET_FRAME_EXTENTS\(CARDINAL\) = (.*)/.exec(props);
    if (extents) assert.deepEqual(extents[1].split(',').map((s) => Number(s.trim())), [0, 0, 0, 0]);
  }],

  ['screenshot of the started program', async () => {
    await sleep(500);
    screenshot(win, path.join(shotDir, 'shell-window.png'));
  }],

  ['toggle_maximize fills the screen, a second one puts it back centred', async () => {
    assert.equal((await invoke(page, 'plugin:window|toggle_maximize', { label: 'main' })).ok, true);
    assert.equal((await invoke(page, 'plugin:window|is_maximized', { label: 'main' })).value, true);
    await until('the maximised size', () => {
      const i = windowInfo(win);
      return i.width === root.width && i.height === root.height;
    });
    assert.equal((await invoke(page, 'plugin:window|toggle_maximize', { label: 'main' })).ok, true);
    assert.equal((await invoke(page, 'plugin:window|is_maximized', { label: 'main' })).value, false);
    await until('the normal size, centred', () => centred(windowInfo(win)));
  }],

  ['the window cannot be made smaller than 1100 x 700', async () => {
    xdotool('windowsize', win, '900', '500');
    await sleep(700);
    const info = windowInfo(win);
    assert.ok(info.width >= 1100 && info.height >= 700, JSON.stringify(info));
    xdotool('windowsize', win, '1280', '820');
    xdotool('windowmove', win, String((root.width - 1280) / 2), String((root.height - 820) / 2));
    await until('the size back', () => centred(windowInfo(win)));
  }],

  ['without a system frame the window still has a resize border', async () => {
    const before = windowInfo(win);
    const edgeX = before.x + before.width - 3;
    const midY = before.y + Math.floor(before.height / 2);
    xdotool('mousemove', String(edgeX), String(midY));
    await sleep(200);
    xdotool('mousedown', '1');
    await sleep(200);
    for (const dx of [40, 80, 100]) {
      xdotool('mousemove', String(edgeX + dx), String(midY));
      await sleep(150);
    }
    xdotool('mouseup', '1');
    const grown = await until('the wider window', () => {
      const i = windowInfo(win);
      return Math.abs(i.width - (before.width + 100)) <= 6 ? i : null;
    });
    assert.equal(grown.height, before.height);
    xdotool('windowsize', win, '1280', '820');
    xdotool('windowmove', win, String((root.width - 1280) / 2), String((root.height - 820) / 2));
    await until('the size back', () => centred(windowInfo(win)));
  }],

  ['zoom shortcuts and Ctrl+wheel leave the page at 100 %', async () => {
    const ratio = () => page.evaluate(() => window.devicePixelRatio);
    const before = await ratio();
    xdotool('mousemove', String(root.width / 2), String(root.height / 2));
    xdotool('key', '--window', win, 'ctrl+plus', 'ctrl+equal', 'ctrl+minus', 'ctrl+minus');
    xdotool('keydown', 'ctrl', 'click', '4', 'click', '4', 'click', '5', 'keyup', 'ctrl');
    await sleep(500);
    assert.equal(await ratio(), before);
  }],

  ['a reload keeps the window and installs the host interface again', async () => {
    await page.evaluate(() => { window.__beforeReload = true; });
    await page.evaluate(() => window.location.assign(`${window.location.pathname}?restored=${Date.now()}`));
    await page.waitForFunction(() => !window.__beforeReload && document.readyState === 'complete' && !!window.__VELORANE_HOST__);
    assert.equal((await invoke(page, 'plugin:window|is_maximized', { label: 'main' })).value, false);
    assert.ok(centred(windowInfo(win)));
  }],

  ['minimize hides the window; the window manager brings it back', async () => {
    assert.equal((await invoke(page, 'plugin:window|minimize', { label: 'main' })).ok, true);
    await until('minimised', async () => (await invoke(page, 'plugin:window|is_minimized', { label: 'main' })).value === true);
    xdotool('windowactivate', win);
    await until('restored', async () => (await invoke(page, 'plugin:window|is_minimized', { label: 'main' })).value === false);
  }],

  ['plugin:window|close ends the process with exit code 0', async () => {
    const answer = await invoke(page, 'plugin:window|close', { label: 'main' }).catch(() => ({ ok: true }));
    assert.equal(answer.ok, true);
    const { code, stderr } = await withTimeout(shell.exited, 15000, 'the process to end');
    assert.equal(code, 0, stderr);
    assert.doesNotMatch(stderr, /Release of profile requested but WebEnginePage still not deleted/);
  }],

  ['the window manager\'s close request ends the process with exit code 0', async () => {
    const second = await startShell();
    await connectPage(second);
    const id = await until('the main window', () => findWindow(TITLE, second.proc.pid));
    await until('mapped', () => windowInfo(id).mapState === 'IsViewable');
    xdotool('windowactivate', '--sync', id);
    xdotool('key', 'alt+F4'); // openbox's own binding: a polite close request
    const { code, stderr } = await withTimeout(second.exited, 15000, 'the process to end');
    assert.equal(code, 0, stderr);
  }],
]);
