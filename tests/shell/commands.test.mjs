// Host commands end to end, in velorane-testshell (the shell with scripted dialogs):
// allowed, refused, unknown and out-of-scope commands, a save dialog whose file is
// written and read back in the same run, the page scripts, the embedded assets, and a
// restart that no longer reaches the file.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  connectPage, evaluateInHostWorld, freshHome, invoke, runCases, sleep, startShell, testShellBinary, until, withTimeout,
} from './harness.mjs';

if (!process.env.DISPLAY) {
  console.log('no X display: skipped');
  process.exit(77);
}

const home = freshHome();
const documents = path.join(home, 'Documents');
mkdirSync(documents);
const appData = path.join(home, 'data', 'com.tarkelo.velorane');
const appCache = path.join(home, 'cache', 'com.tarkelo.velorane');
const profile = path.join(appData, 'EBWebView');
const backupPath = path.join(documents, 'BOUTIQUE_COSMETIQUE_sauvegarde_2026-01-31.qvbackup.json');
const pdfPath = path.join(documents, 'Facture_FAC-000001_A4.pdf');
const insideProfile = path.join(profile, 'picked.json');

const dialogScript = path.join(home, 'dialogs.json');
const dialogLog = path.join(home, 'dialogs.log');
writeFileSync(dialogScript, JSON.stringify({
  save: [backupPath, null, pdfPath, insideProfile],
  open: [backupPath],
  message: ['Yes', 'No'],
}));

// QDesktopServices hands addresses to xdg-open; this one only writes them down.
const fakeBin = path.join(home, 'bin');
const openedLog = path.join(home, 'opened.log');
mkdirSync(fakeBin);
writeFileSync(path.join(fakeBin, 'xdg-open'), `#!/bin/sh\necho "$1" >> "${openedLog}"\n`);
chmodSync(path.join(fakeBin, 'xdg-open'), 0o755);

const env = {
  VELORANE_TEST_DIALOG_SCRIPT: dialogScript,
  VELORANE_TEST_DIALOG_LOG: dialogLog,
  PATH: `${fakeBin}:${process.env.PATH}`,
};
const dialogsAsked = () =>
  existsSync(dialogLog) ? readFileSync(dialogLog, 'utf8').trim().split('\n').filter(Boolean).map((l) => JSON.parse(l)) : [];

const enc = (text) => new TextEncoder().encode(text);
const textHeaders = (p) => ({ path: encodeURIComponent(p), options: '{}' });

let shell;
let page;

async function expectError(cmd, payload, headers, expected) {
  const r = await invoke(page, cmd, payload, headers);
  assert.equal(r.ok, false, `${cmd} should fail`);
  assert.equal(r.errorType, 'string', 'failures reach the page as texts');
  if (expected instanceof RegExp) assert.match(r.error, expected);
  else assert.equal(r.error, expected);
}

await runCases('shell commands', [
  ['the test shell starts on the embedded index page', async () => {
    shell = await startShell({ binary: testShellBinary, home, env });
    ({ page } = await connectPage(shell));
    assert.deepEqual(await page.evaluate(() => window.__VELORANE_HOST__.metadata), { currentWindow: { label: 'main' } });
  }],

  ['allowed commands answer', async () => {
    for (const [cmd, args, expected] of [
      ['plugin:window|is_maximized', { label: 'main' }, false],
      ['plugin:window|is_decorated', { label: 'main' }, false],
      ['plugin:window|title', { label: 'main' }, 'VELORANE : GESTION PRODUITS COSMÉTIQUES'],
      ['plugin:window|inner_size', { label: 'main' }, { width: 1280, height: 820 }],
      ['plugin:app|name', {}, 'VELORANE'],
      ['plugin:app|version', {}, '1.1.0'],
      ['plugin:app|identifier', {}, 'com.tarkelo.velorane'],
      // The profile's stores, whatever the page names.
      ['plugin:webview|flush_store', { path: '/' }, null],
      // The page's word that it has read the stores: nothing of it is taken but the fact.
      ['plugin:webview|store_read', { path: '/' }, null],
    ]) {
      const r = await invoke(page, cmd, args);
      assert.equal(r.ok, true, `${cmd}: ${r.error}`);
      assert.deepEqual(r.value, expected, cmd);
    }
  }],

  ['refused, unknown and unimplemented commands fail with their texts', async () => {
    await expectError('plugin:window|create', {}, undefined, 'Command plugin:window|create not allowed by ACL');
    await expectError('plugin:fs|remove', { path: backupPath }, undefined, 'Command plugin:fs|remove not allowed by ACL');
    await expectError('plugin:dialog|confirm', { message: 'x' }, undefined, 'Command plugin:dialog|confirm not allowed by ACL');
    await expectError('foo', {}, undefined, 'Command foo not found');
    await expectError('plugin:window', {}, undefined, 'Command plugin:window not found');
    await expectError('plugin:window|theme', {}, undefined, 'Command plugin:window|theme is not implemented by this shell');
    await expectError('plugin:window|minimize', { label: 'other' }, undefined, /window not found/);
    // The window and the interface go on working.
    assert.equal((await invoke(page, 'plugin:window|is_maximized', { label: 'main' })).ok, true);
  }],

  ['file commands: application folders yes, elsewhere "forbidden path"', async () => {
    const inData = path.join(appData, 'notes.txt');
    const r = await invoke(page, 'plugin:fs|write_text_file', enc('bonjour'), textHeaders(inData));
    assert.equal(r.ok, true, r.error);
    assert.equal(readFileSync(inData, 'utf8'), 'bonjour');
    const mk = await invoke(page, 'plugin:fs|mkdir', { path: path.join(appCache, 'a', 'b'), options: { recursive: true } });
    assert.equal(mk.ok, true, mk.error);
    await expectError('plugin:fs|read_text_file', { path: backupPath }, undefined, `forbidden path: ${backupPath}`);
    const outside = path.join(home, 'data', 'other.txt');
    await expectError('plugin:fs|write_text_file', enc('x'), textHeaders(outside), `forbidden path: ${outside}`);
    const inProfile = path.join(profile, 'x.txt');
    await expectError('plugin:fs|write_text_file', enc('x'), textHeaders(inProfile), /^forbidden path: /);
    assert.equal(existsSync(outside) || existsSync(inProfile), false);
  }],

  ['save dialog, then the picked file is written and read back in the same run', async () => {
    const options = {
      title: 'Enregistrer la sauvegarde boutique cosmétique',
      defaultPath: path.basename(backupPath),
      filters: [{ name: 'Sauvegarde boutique cosmétique', extensions: ['qvbackup.json', 'json'] }],
    };
    const saved = await invoke(page, 'plugin:dialog|save', { options });
    assert.deepEqual(saved, { ok: true, value: backupPath });
    const asked = dialogsAsked().at(-1);
    assert.equal(asked.kind, 'save');
    assert.equal(asked.title, options.title);
    assert.equal(asked.defaultPath, options.defaultPath);
    assert.equal(asked.owned, true, 'owned by the main window');
    assert.equal(asked.filters[0].pattern, 'Sauvegarde boutique cosmétique (*.qvbackup.json *.json)');

    const text = '{\n  "appCode": "VELORANE",\n  "note": "crème été ✓"\n}';
    const w = await invoke(page, 'plugin:fs|write_text_file', enc(text), textHeaders(backupPath));
    assert.equal(w.ok, true, w.error);
    assert.equal(readFileSync(backupPath, 'utf8'), text);
    const read = await invoke(page, 'plugin:fs|read_text_file', { path: backupPath });
    assert.equal(read.ok, true, read.error);
    assert.equal(Buffer.from(read.value.bytes).toString('utf8'), text);
  }],

  ['a cancelled save answers null; a later save writes bytes', async () => {
    assert.deepEqual(await invoke(page, 'plugin:dialog|save', { options: { defaultPath: 'x.pdf' } }), { ok: true, value: null });
    const picked = await invoke(page, 'plugin:dialog|save', {
      options: { defaultPath: path.basename(pdfPath), filters: [{ name: 'Document PDF', extensions: ['pdf'] }] },
    });
    assert.equal(picked.value, pdfPath);
    assert.equal(dialogsAsked().at(-1).title, '', 'no title: the system shows its own');
    const bytes = new Uint8Array(256).map((_, i) => i);
    const w = await invoke(page, 'plugin:fs|write_file', bytes, textHeaders(pdfPath));
    assert.equal(w.ok, true, w.error);
    assert.deepEqual([...readFileSync(pdfPath)], [...bytes]);
    const empty = await invoke(page, 'plugin:fs|write_file', new Uint8Array(0), textHeaders(pdfPath));
    assert.equal(empty.ok, true, empty.error);
    assert.equal(readFileSync(pdfPath).length, 0);
    // Every length of the last group of three bytes, there and back.
    for (const length of [1, 2, 3, 4, 5]) {
      const bytes = new Uint8Array(length).map((_, i) => 250 + i);
      const file = path.join(appData, `tail-${length}.bin`);
      assert.equal((await invoke(page, 'plugin:fs|write_file', bytes, textHeaders(file))).ok, true);
      assert.deepEqual([...readFileSync(file)], [...bytes]);
      assert.deepEqual((await invoke(page, 'plugin:fs|read_file', { path: file })).value.bytes, [...bytes]);
    }
  }],

  ['a file picked inside the web view profile stays forbidden', async () => {
    assert.equal((await invoke(page, 'plugin:dialog|save', { options: {} })).value, insideProfile);
    await expectError('plugin:fs|write_text_file', enc('x'), textHeaders(insideProfile), /^forbidden path: /);
  }],

  ['open dialog: the picked file becomes readable', async () => {
    const r = await invoke(page, 'plugin:dialog|open', {
      options: { title: 'Choisir une sauvegarde boutique cosmétique', multiple: false, filters: [{ name: 'S', extensions: ['json'] }] },
    });
    assert.deepEqual(r, { ok: true, value: backupPath });
    assert.equal(dialogsAsked().at(-1).kind, 'open');
  }],

  ['message boxes: yes/no answers, alert() does not wait', async () => {
    assert.deepEqual(await invoke(page, 'plugin:dialog|message', { message: 'Confirmer ?', buttons: 'YesNo' }), { ok: true, value: 'Yes' });
    assert.deepEqual(await invoke(page, 'plugin:dialog|message', { message: 'Confirmer ?', buttons: 'YesNo' }), { ok: true, value: 'No' });
    const returned = await page.evaluate(() => {
      const result = window.alert('Produit enregistré.');
      return result === undefined ? 'returned at once' : 'unexpected';
    });
    assert.equal(returned, 'returned at once');
    const box = await until('the alert box', () => dialogsAsked().find((d) => d.kind === 'message' && d.message === 'Produit enregistré.'));
    assert.deepEqual(
      { title: box.title, icon: box.icon, buttons: box.buttons, owned: box.owned },
      { title: 'VELORANE', icon: 'info', buttons: 'Ok', owned: true },
    );
  }],

  ['malformed calls answer an error text', async () => {
    await expectError('plugin:dialog|message', { message: 42 }, undefined, /message/);
    await expectError('plugin:dialog|save', { options: { filters: 'pdf' } }, undefined, /filters/);
    await expectError('plugin:fs|write_text_file', enc('x'), { options: '{}' }, 'missing file path');
    await expectError('plugin:fs|write_text_file', enc('x'), { path: 5 }, /header/);
    await expectError('plugin:fs|read_text_file', {}, undefined, /path/);
    const bigint = await page.evaluate(() =>
      window.__VELORANE_HOST__.invoke('plugin:app|name', { n: 1n }).then(() => 'resolved', (e) => typeof e));
    assert.equal(bigint, 'string');
    assert.equal((await invoke(page, 'plugin:app|name', {})).value, 'VELORANE');
  }],

  ['an answer is data, never code', async () => {
    const hostile = '</script><script>window.__pwned = 1</script>"); window.__pwned = 1; ("\u2028';
    const file = path.join(appData, 'hostile.txt');
    assert.equal((await invoke(page, 'plugin:fs|write_text_file', enc(hostile), textHeaders(file))).ok, true);
    const read = await invoke(page, 'plugin:fs|read_text_file', { path: file });
    assert.equal(Buffer.from(read.value.bytes).toString('utf8'), hostile);
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
  }],

  ['embedded assets: queries, fragments and unknown paths; GET only', async () => {
    const r = await page.evaluate(async () => {
      const css = [...document.querySelectorAll('link[rel="stylesheet"]')].map((l) => l.getAttribute('href'))[0];
      // Qt 6.4's engine gives custom schemes no fetch(); XMLHttpRequest reaches them.
      const get = (url, method = 'GET') => new Promise((resolve) => {
        const xhr = new XMLHttpRequest();
        xhr.open(method, url);
        xhr.onload = () => resolve({ status: xhr.status, type: xhr.getResponseHeader('content-type'), head: xhr.responseText.slice(0, 15) });
        xhr.onerror = () => resolve({ failed: true });
        xhr.send(method === 'POST' ? 'x' : null);
      });
      return {
        css: await get(`${css}#a`),
        query: await get('/?restored=1'),
        root: await get('velorane://localhost'),
        unknown: await get('/made-up-name'),
        icon: await get('/icon.png'),
        post: await get('/index.html', 'POST'),
      };
    });
    assert.equal(r.css.type, 'text/css');
    for (const k of ['query', 'root', 'unknown']) {
      assert.equal(r[k].type, 'text/html', k);
      assert.equal(r[k].head.toLowerCase(), '<!doctype html>', k);
    }
    assert.equal(r.icon.type, 'image/png');
    assert.ok(r.post.failed, 'a POST is refused');
  }],

  ['drag regions: double presses toggle maximise only where the walk allows', async () => {
    await page.evaluate(() => {
      const box = document.createElement('div');
      box.id = 'drag-test';
      box.style.cssText = 'position:fixed;left:0;top:300px;z-index:99999;background:#fff';
      box.innerHTML = `
        <div id="strip" data-velorane-drag-region style="height:20px">strip<span id="strip-child">child</span></div>
        <div data-velorane-drag-region="deep" style="height:60px">
          <span id="deep-child">deep</span>
          <button id="deep-button">b</button>
          <div role="button" id="deep-role">r</div>
          <div data-velorane-drag-region="false"><span id="deep-off">off</span></div>
          <button data-velorane-drag-region id="marked-button">m</button>
        </div>`;
      document.body.appendChild(box);
    });
    const maximized = async () => (await invoke(page, 'plugin:window|is_maximized', { label: 'main' })).value;
    const doublePress = async (selector) => {
      const r = await page.evaluate((sel) => {
        const b = document.querySelector(sel).getBoundingClientRect();
        return { x: b.x, y: b.y, height: b.height };
      }, selector);
      await page.mouse.move(r.x + 2, r.y + r.height / 2);
      await page.mouse.down({ clickCount: 1 });
      await page.mouse.up({ clickCount: 1 });
      await page.mouse.down({ clickCount: 2 });
      await page.mouse.up({ clickCount: 2 });
    };
    for (const [selector, toggles] of [
      ['#strip', true],
      ['#strip-child', false],
      ['#deep-child', true],
      ['#deep-button', false],
      ['#deep-role', false],
      ['#deep-off', false],
      ['#marked-button', true],
    ]) {
      // The drag strip is what the page sees at the press: put it back at the top.
      if (await maximized()) {
        await invoke(page, 'plugin:window|unmaximize', { label: 'main' });
        await until('restored', async () => !(await maximized()));
        await sleep(300);
      }
      // A single press would start a window move; only the double press is observable.
      await page.evaluate(() => {
        window.__pressSeen = false;
        document.addEventListener('mousedown', () => { window.__pressSeen = true; }, { once: true });
      });
      await doublePress(selector);
      await sleep(400);
      assert.equal(await maximized(), toggles, selector);
      // Where the press drags, no other handler of the page saw it.
      if (toggles) assert.equal(await page.evaluate(() => window.__pressSeen), false, `${selector} stopped`);
    }
    await invoke(page, 'plugin:window|unmaximize', { label: 'main' });
    await page.evaluate(() => document.getElementById('drag-test').remove());
  }],

  ['link opener: new-window links of allowed schemes go to the system', async () => {
    await page.evaluate(() => {
      const add = (id, href, target) => {
        const a = document.createElement('a');
        a.id = id;
        a.href = href;
        if (target) a.target = target;
        a.textContent = id;
        a.style.cssText = 'position:fixed;left:10px;z-index:99999;display:block';
        a.style.top = `${200 + document.querySelectorAll('a[id^="l-"]').length * 24}px`;
        document.body.appendChild(a);
        return a;
      };
      add('l-blank', 'https://example.com/a', '_blank');
      add('l-mail', 'mailto:boutique@example.com', '_blank');
      add('l-file', 'file:///etc/passwd', '_blank');
      add('l-prevented', 'https://example.com/prevented', '_blank').addEventListener('click', (e) => e.preventDefault());
    });
    for (const id of ['l-blank', 'l-mail', 'l-file', 'l-prevented']) {
      const r = await page.evaluate((sel) => {
        const b = document.querySelector(sel).getBoundingClientRect();
        return { x: b.x + 3, y: b.y + b.height / 2 };
      }, `#${id}`);
      await page.mouse.click(r.x, r.y);
    }
    const opened = await until('the opened addresses', () =>
      existsSync(openedLog) && readFileSync(openedLog, 'utf8').split('\n').filter(Boolean).length >= 2 &&
      readFileSync(openedLog, 'utf8').split('\n').filter(Boolean));
    await sleep(300);
    assert.deepEqual(readFileSync(openedLog, 'utf8').split('\n').filter(Boolean).sort(), ['https://example.com/a', 'mailto:boutique@example.com']);
    assert.ok(opened.length >= 2);
    assert.equal(page.url().startsWith('velorane://localhost/'), true);
    await expectError('plugin:opener|open_url', { url: 'file:///etc/passwd' }, undefined, /file:\/\/\/etc\/passwd/);
  }],

  ['the page reaches no channel, and a deletion asked over the channel is ignored', async () => {
    // The page's own world holds the host interface and nothing of the transport.
    assert.deepEqual(await page.evaluate(() => ({
      transport: typeof qt,
      channel: typeof QWebChannel,
      members: Object.getOwnPropertyNames(window.__VELORANE_HOST__).sort(),
      frozen: Object.isFrozen(window.__VELORANE_HOST__),
    })), { transport: 'undefined', channel: 'undefined', members: ['invoke', 'metadata'], frozen: true });
    // A script that spoke the channel's own protocol (it would have to run in the host's
    // world): list the object's methods, call deleteLater.
    const index = await evaluateInHostWorld(page, `new Promise((resolve) => {
      const transport = qt.webChannelTransport;
      const previous = transport.onmessage;
      transport.onmessage = (message) => {
        const data = JSON.parse(message.data);
        if (data.id !== 9901) return previous(message);
        transport.onmessage = previous;
        const method = data.data.veloraneHost.methods.find(([name]) => name === 'deleteLater');
        transport.send(JSON.stringify({ type: 6, object: 'veloraneHost', method: method[1], args: [], id: 9902 }));
        return resolve(method[1]);
      };
      transport.send(JSON.stringify({ type: 3, id: 9901 }));
    })`);
    assert.equal(typeof index, 'number');
    await sleep(300);
    assert.deepEqual(await invoke(page, 'plugin:app|name', {}), { ok: true, value: 'VELORANE' });
  }],

  ['after a restart the same read is refused, and the page\'s stored data is still there', async () => {
    await page.evaluate(() => new Promise((resolve, reject) => {
      localStorage.setItem('velorane-test-key', 'kept');
      const open = indexedDB.open('velorane-test-db', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('things', { keyPath: 'id' });
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const tx = open.result.transaction('things', 'readwrite');
        tx.objectStore('things').put({ id: 1, name: 'crème' });
        tx.oncomplete = () => { open.result.close(); resolve(); };
        tx.onerror = () => reject(tx.error);
      };
    }));
    await invoke(page, 'plugin:window|close', { label: 'main' }).catch(() => null);
    const first = await withTimeout(shell.exited, 15000, 'the first run to end');
    assert.equal(first.code, 0, first.stderr);
    shell = await startShell({ binary: testShellBinary, home, env });
    ({ page } = await connectPage(shell));
    await expectError('plugin:fs|read_text_file', { path: backupPath }, undefined, `forbidden path: ${backupPath}`);
    const stored = await page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open('velorane-test-db', 1);
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const get = open.result.transaction('things').objectStore('things').get(1);
        get.onsuccess = () => resolve({ local: localStorage.getItem('velorane-test-key'), record: get.result });
        get.onerror = () => reject(get.error);
      };
    }));
    assert.deepEqual(stored, { local: 'kept', record: { id: 1, name: 'crème' } });
    // The profile lives in $APPLOCALDATA/EBWebView and nowhere else.
    assert.ok(existsSync(path.join(profile, 'IndexedDB')), 'IndexedDB inside EBWebView');
    assert.equal(existsSync(path.join(home, 'data', 'velorane-testshell')), false);
    await invoke(page, 'plugin:window|close', { label: 'main' }).catch(() => null);
    const second = await withTimeout(shell.exited, 15000, 'the second run to end');
    assert.equal(second.code, 0, second.stderr);
  }],

  ['an answer due to the page before a reload does not settle a call of the new page', async () => {
    const slowScript = path.join(home, 'slow-dialogs.json');
    writeFileSync(slowScript, JSON.stringify({ message: ['Ok', 'Yes'], delayMs: 1200 }));
    shell = await startShell({ binary: testShellBinary, home, env: { ...env, VELORANE_TEST_DIALOG_SCRIPT: slowScript } });
    ({ page } = await connectPage(shell));
    // A fresh page's first call, then the reload right after it (as the reset does).
    await page.evaluate(() => {
      window.alert('Données effacées.');
      window.location.assign(`${window.location.pathname}?reset=${Date.now()}`);
    });
    await page.waitForURL(/reset=/);
    await page.waitForFunction(() => document.readyState === 'complete' && !!window.__VELORANE_HOST__);
    const answer = await invoke(page, 'plugin:dialog|message', { message: 'Continuer ?', buttons: 'YesNo' });
    assert.deepEqual(answer, { ok: true, value: 'Yes' });
    await invoke(page, 'plugin:window|close', { label: 'main' }).catch(() => null);
    assert.equal((await withTimeout(shell.exited, 15000, 'the run to end')).code, 0);
  }],
]);
