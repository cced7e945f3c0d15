// A termination asked by the system ends the program through its own close: exit code 0, and
// what the page stored just before is there at the next start. A close through the window
// keeps the profile while the engine works on its stores: a termination then still ends it at
// once, the store is kept either way, and a start meanwhile waits for it. Only when a display
// is present.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import path from 'node:path';
import { buildDir, connectPage, freshHome, invoke, runCases, startShell, withTimeout } from './harness.mjs';

const lockHelper = process.env.VELORANE_LOCK_HELPER || path.join(buildDir, 'tests/shell/velorane-lock-helper');

async function stored(home, write, { closeWindow = false } = {}) {
  const shell = await startShell({ home });
  const { browser, page } = await connectPage(shell, { timeoutMs: 60000 });
  const value = await page.evaluate(async (value) => {
    const db = await new Promise((resolve, reject) => {
      const request = indexedDB.open('termination-probe', 1);
      request.onupgradeneeded = () => request.result.createObjectStore('kept');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const done = new Promise((resolve, reject) => {
      const tx = db.transaction('kept', value === undefined ? 'readonly' : 'readwrite');
      const request = value === undefined ? tx.objectStore('kept').get(1) : tx.objectStore('kept').put(value, 1);
      tx.oncomplete = () => resolve(request.result);
      tx.onerror = () => reject(tx.error);
    });
    return value === undefined ? done : done.then(() => value);
  }, write);
  if (closeWindow) await invoke(page, 'plugin:window|close', { label: 'main' }).catch(() => undefined);
  await browser.close().catch(() => undefined);
  return { shell, value };
}

await runCases('shell termination', process.env.DISPLAY ? [
  ...['SIGTERM', 'SIGINT', 'SIGHUP'].map((signal) => [`${signal}: the program closes itself, exit code 0, the store kept`, async () => {
    const home = freshHome();
    const first = await stored(home, `written before ${signal}`);
    first.shell.proc.kill(signal);
    const { code, signal: killedBy, stderr } = await withTimeout(first.shell.exited, 30000, 'the program to close');
    assert.equal(killedBy, null, stderr);
    assert.equal(code, 0, stderr);
    const second = await stored(home, undefined);
    second.shell.proc.kill('SIGTERM');
    await withTimeout(second.shell.exited, 30000, 'the second start to close');
    assert.equal(second.value, `written before ${signal}`);
  }]),
  ...[
    ['closed through its window: exit code 0, the store kept', undefined],
    ['closed through its window, then SIGTERM while the engine has its moment: exit code 0, the store kept', 'SIGTERM'],
  ].map(([name, signal]) => [name, async () => {
    const home = freshHome();
    const first = await stored(home, name, { closeWindow: true });
    if (signal) first.shell.proc.kill(signal);
    const { code, signal: killedBy, stderr } = await withTimeout(first.shell.exited, 30000, 'the program to close');
    assert.equal(killedBy, null, stderr);
    assert.equal(code, 0, stderr);
    const second = await stored(home, undefined);
    second.shell.proc.kill('SIGTERM');
    await withTimeout(second.shell.exited, 30000, 'the second start to close');
    assert.equal(second.value, name);
  }]),
  ['a start while an earlier run still holds the store waits for it: the store is there', async () => {
    const home = freshHome();
    const first = await stored(home, 'kept while another run held it');
    first.shell.proc.kill('SIGTERM');
    await withTimeout(first.shell.exited, 30000, 'the first run to close');
    // The earlier run still closing: its engine keeps the store's lock, here for 6 s.
    const store = path.join(home, 'data/com.tarkelo.velorane/EBWebView/IndexedDB/velorane_localhost_0.indexeddb.leveldb');
    const holder = spawn(lockHelper, [path.join(store, 'LOCK'), '6'], { stdio: ['ignore', 'pipe', 'inherit'] });
    await withTimeout(once(holder.stdout, 'data'), 10000, 'the lock to be held');
    const second = await stored(home, undefined);
    second.shell.proc.kill('SIGTERM');
    await withTimeout(second.shell.exited, 30000, 'the second start to close');
    assert.equal(second.value, 'kept while another run held it');
  }],
] : [['(no X display: not tried)', async () => {}]]);
