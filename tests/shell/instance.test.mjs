// One running program per profile, on the real `velorane`: a start that finds the shop open brings
// its window to the front and ends with 0; starts that come together leave one program; a start
// that finds the store still held by a closing run shows its window at once with a line saying so,
// then the shop; a killed run delays nothing; a page whose store cannot be opened says so in French
// instead of showing an empty shop. Only when a display (with its window manager) is present.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { once } from 'node:events';
import { existsSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  activeWindow, buildDir, connectPage, findWindows, freshHome, runCases, screenshot, sleep, startShell, until, windowInfo,
  withTimeout,
} from './harness.mjs';

if (!process.env.DISPLAY) {
  console.log('no X display: skipped');
  process.exit(77);
}

const TITLE = 'VELORANE : GESTION PRODUITS COSMÉTIQUES';
const lockHelper = process.env.VELORANE_LOCK_HELPER || path.join(buildDir, 'tests/shell/velorane-lock-helper');
const shotDir = process.env.VELORANE_SHOT_DIR || path.join(buildDir, 'test-results');
mkdirSync(shotDir, { recursive: true });

const profileOf = (home) => path.join(home, 'data/com.tarkelo.velorane/EBWebView');
const storeOf = (home) => path.join(profileOf(home), 'IndexedDB/velorane_localhost_0.indexeddb.leveldb');
const running = (shell) => shell.proc.exitCode === null && shell.proc.signalCode === null;

// The main windows of the given processes, as the window system lists them.
const windowsOf = (pids) => findWindows(TITLE, pids);

// Some of them: for a wait.
const someWindowsOf = (pids) => {
  const ids = windowsOf(pids);
  return ids.length > 0 ? ids : null;
};

// The shop's own database, read and written as the interface's tables hold it.
async function shopRecords(page, table) {
  return page.evaluate((table) => new Promise((resolve, reject) => {
    const request = indexedDB.open('DravolinDb');
    request.onerror = () => reject(new Error(String(request.error)));
    request.onsuccess = () => {
      const get = request.result.transaction(table).objectStore(table).getAll();
      get.onsuccess = () => { request.result.close(); resolve(get.result); };
      get.onerror = () => reject(new Error(String(get.error)));
    };
  }), table);
}

async function addShopRecord(page, table, record) {
  return page.evaluate(([table, record]) => new Promise((resolve, reject) => {
    const request = indexedDB.open('DravolinDb');
    request.onerror = () => reject(new Error(String(request.error)));
    request.onsuccess = () => {
      const tx = request.result.transaction(table, 'readwrite');
      const add = tx.objectStore(table).add({ ...record, entryDate: new Date(), lastUpdated: new Date() });
      tx.oncomplete = () => { request.result.close(); resolve(add.result); };
      tx.onerror = () => reject(new Error(String(tx.error)));
    };
  }), [table, record]);
}

// The interface up on its store: the dashboard there and no open-failure message.
async function shopShown(page) {
  await page.waitForFunction(() => !!document.querySelector('[data-screen="dashboard"]'), null, { timeout: 60000 });
  assert.equal(await page.evaluate(() => document.querySelector('[role="alert"]')?.textContent ?? null), null);
}

// A program on a fresh profile with one product in its shop; closed (SIGTERM) unless `kill`.
async function shopWithOneProduct(home, name, { kill = false } = {}) {
  const shell = await startShell({ home });
  const { browser, page } = await connectPage(shell, { timeoutMs: 60000 });
  await shopShown(page);
  await addShopRecord(page, 'products', { name, buyPrice: 1000, sellPrice: 1500, currentStock: 12, unit: 'PIÈCE' });
  await browser.close().catch(() => undefined);
  shell.proc.kill(kill ? 'SIGKILL' : 'SIGTERM');
  const { code, signal, stderr } = await withTimeout(shell.exited, 30000, 'the first run to end');
  if (!kill) assert.equal(code, 0, stderr);
  else assert.equal(signal, 'SIGKILL');
}

async function close(shell, browser) {
  await browser?.close().catch(() => undefined);
  if (running(shell)) shell.proc.kill('SIGTERM');
  return withTimeout(shell.exited, 30000, 'the program to close');
}

// Starts `count` programs on one profile in the same moment; after 10 s exactly one runs, its
// page reads and writes the shop, and every other ended with 0 without a window.
async function startsTogether(home, count, productName) {
  const shells = await Promise.all(Array.from({ length: count }, () => startShell({ home })));
  await sleep(10000);
  const alive = shells.filter(running);
  assert.equal(alive.length, 1, `programs still running: ${alive.length}`);
  for (const shell of shells.filter((s) => s !== alive[0])) {
    const { code, stderr } = await shell.exited;
    assert.equal(code, 0, stderr);
  }
  assert.equal(windowsOf(shells.map((s) => s.proc.pid)).length, 1);
  const { browser, page } = await connectPage(alive[0], { timeoutMs: 60000 });
  await shopShown(page);
  if (productName) assert.deepEqual((await shopRecords(page, 'products')).map((p) => p.name), [productName]);
  const id = await addShopRecord(page, 'personnel', { firstName: 'Ny', lastName: 'Aina', poste: 'Caissière' });
  assert.ok((await shopRecords(page, 'personnel')).some((p) => p.id === id));
  await close(alive[0], browser);
}

await runCases('shell one program per profile', [
  ['a second start while the program runs: exit 0 within 3 s, the one window restored, raised and active', async () => {
    const home = freshHome();
    const first = await startShell({ home });
    const { browser, page } = await connectPage(first, { timeoutMs: 60000 });
    await shopShown(page);
    const [win] = await until('the window', () => someWindowsOf([first.proc.pid]));
    execFileSync('xdotool', ['windowminimize', win]);
    await until('the window minimised', () => windowInfo(win).mapState !== 'IsViewable');

    const second = await startShell({ home, debugPort: false });
    const { code, stderr } = await withTimeout(second.exited, 3000, 'the second start to end');
    assert.equal(code, 0, stderr);
    await until('the window back and active', () => windowInfo(win).mapState === 'IsViewable' && activeWindow() === Number(win), 3000);
    assert.deepEqual(windowsOf([first.proc.pid, second.proc.pid]), [win]);
    assert.ok(running(first));
    await shopShown(page);
    const { code: firstCode } = await close(first, browser);
    assert.equal(firstCode, 0);
  }],

  ['five starts in the same moment on a fresh profile: one program after 10 s, whose page reads and writes', async () => {
    await startsTogether(freshHome(), 5);
  }],

  ['three starts in the same moment on a store a killed run left: one program, the shop whole', async () => {
    const home = freshHome();
    await shopWithOneProduct(home, 'Crème karité', { kill: true });
    await startsTogether(home, 3, 'Crème karité');
  }],

  ['a start while a closing run holds the store: its window within 1 s with the waiting line, then the whole shop', async () => {
    const home = freshHome();
    await shopWithOneProduct(home, 'Lait de coco');
    // The earlier run still at its close-time work: its engine keeps the store's lock, here 6 s.
    const holder = spawn(lockHelper, [path.join(storeOf(home), 'LOCK'), '6'], { stdio: ['ignore', 'pipe', 'inherit'] });
    await withTimeout(once(holder.stdout, 'data'), 10000, 'the lock to be held');
    const started = Date.now();
    const shell = await startShell({ home });
    const [win] = await until('the window', () => someWindowsOf([shell.proc.pid]), 5000, 20);
    const shownAfter = Date.now() - started;
    assert.ok(shownAfter <= 1000, `window after ${shownAfter} ms`);
    await until('the window on the screen', () => windowInfo(win).mapState === 'IsViewable');
    await sleep(300);
    screenshot(win, path.join(shotDir, 'instance-waiting.png'));
    // No page yet: the store is not touched while it is held.
    const targets = await fetch(`http://127.0.0.1:${shell.port}/json/list`).then((r) => r.json(), () => []);
    assert.deepEqual(targets.filter((t) => t.type === 'page'), []);

    // A further start meanwhile hands over to this one.
    const further = await startShell({ home, debugPort: false });
    const { code, stderr } = await withTimeout(further.exited, 3000, 'the further start to end');
    assert.equal(code, 0, stderr);
    assert.equal(activeWindow(), Number(win));

    const { browser, page } = await connectPage(shell, { timeoutMs: 60000 });
    assert.ok(Date.now() - started >= 5000, 'the page came only once the store was free');
    await shopShown(page);
    assert.deepEqual(windowsOf([shell.proc.pid, further.proc.pid]), [win]);
    // The shop with its data, as the products screen shows it.
    await page.evaluate(() => [...document.querySelectorAll('nav button')].find((b) => b.textContent.includes('Produits'))?.click());
    await page.waitForFunction(() => document.body.innerText.includes('Lait de coco'), null, { timeout: 30000 });
    await close(shell, browser);
  }],

  ['a killed run leaves nothing that delays the next start', async () => {
    const home = freshHome();
    await shopWithOneProduct(home, 'Savon noir', { kill: true });
    assert.ok(existsSync(path.join(profileOf(home), 'velorane-instance.lock')), 'the killed run left its lock');
    const started = Date.now();
    const shell = await startShell({ home });
    await until('the window', () => someWindowsOf([shell.proc.pid]), 5000, 20);
    const shownAfter = Date.now() - started;
    assert.ok(shownAfter <= 1000, `window after ${shownAfter} ms`);
    const { browser, page } = await connectPage(shell, { timeoutMs: 60000 });
    await shopShown(page);
    assert.deepEqual((await shopRecords(page, 'products')).map((p) => p.name), ['Savon noir']);
    await close(shell, browser);
  }],

  // A power cut between the lock file's making and its writing leaves it naming no one.
  ...[['empty', Buffer.alloc(0)], ['zero-filled', Buffer.alloc(64)]].map(([kind, bytes]) => [
    `a lock file left ${kind} by a power cut is taken over within a second or so`, async () => {
      const home = freshHome();
      await shopWithOneProduct(home, 'Beurre de karité', { kill: true });
      writeFileSync(path.join(profileOf(home), 'velorane-instance.lock'), bytes);
      const started = Date.now();
      const shell = await startShell({ home });
      await until('the window', () => someWindowsOf([shell.proc.pid]), 15000, 20);
      const shownAfter = Date.now() - started;
      assert.ok(shownAfter <= 2000, `window after ${shownAfter} ms`);
      const { browser, page } = await connectPage(shell, { timeoutMs: 60000 });
      await shopShown(page);
      assert.deepEqual((await shopRecords(page, 'products')).map((p) => p.name), ['Beurre de karité']);
      // The lock is this run's now: a further start hands over to it.
      const further = await startShell({ home, debugPort: false });
      const { code, stderr } = await withTimeout(further.exited, 3000, 'the further start to end');
      assert.equal(code, 0, stderr);
      await close(shell, browser);
    }]),

  ['a page whose store cannot be opened: the French message and what to do, no figures, no engine words', async () => {
    const home = freshHome();
    await shopWithOneProduct(home, 'Huile de ricin');
    // A store the engine cannot open (its lock file cannot be made), and that it leaves as it is.
    const lock = path.join(storeOf(home), 'LOCK');
    rmSync(lock);
    mkdirSync(lock);
    const shell = await startShell({ home });
    const { browser, page } = await connectPage(shell, { timeoutMs: 60000 });
    await page.waitForFunction(() => !!document.querySelector('[role="alert"]'), null, { timeout: 60000 });
    const text = await page.evaluate(() => document.body.innerText);
    assert.match(text, /Les données de la boutique n'ont pas pu être ouvertes/);
    assert.match(text, /Fermez l'autre fenêtre de VELORANE si elle est ouverte\./);
    assert.match(text, /Fermez cette fenêtre, puis relancez VELORANE\./);
    assert.doesNotMatch(text, /\bAr\b|Error|backing store|indexedDB/i);
    assert.equal(await page.evaluate(() => document.querySelector('[data-screen]')), null);
    const [win] = windowsOf([shell.proc.pid]);
    // The window shows the page a few frames after its document changed.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    await sleep(500);
    screenshot(win, path.join(shotDir, 'instance-store-unavailable.png'));
    await close(shell, browser);
    // The store is kept as it was: its records are still there for a start that can open it.
    assert.ok(existsSync(path.join(storeOf(home), 'CURRENT')));
  }],
]);
