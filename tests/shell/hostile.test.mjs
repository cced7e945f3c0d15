// The host bridge under hostile input, in velorane-testshell (the shell with scripted
// dialogs): command keys with invisible or changed characters, malformed calls, a named
// pipe, a local process swapping folders for links while files are read and written, a
// flood of refused calls, relative paths, large reads, foreign documents, unclean
// addresses for the link opener, and the page's process dying.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import {
  chmodSync, existsSync, mkdirSync, readdirSync, readFileSync, symlinkSync, truncateSync, utimesSync, writeFileSync,
} from 'node:fs';
import { createServer } from 'node:http';
import { availableParallelism } from 'node:os';
import path from 'node:path';
import {
  buildDir, connectPage, freshHome, invoke, residentMiB, runCases, shellBinary, sleep, startShell, testShellBinary, withTimeout,
} from './harness.mjs';

if (!process.env.DISPLAY) {
  console.log('no X display: skipped');
  process.exit(77);
}

const swapHelper = process.env.VELORANE_SWAP_HELPER || path.join(buildDir, 'tests/shell/velorane-swap-helper');
const READ_LIMIT = 1024 * 1024 * 1024;

const home = freshHome();
const appData = path.join(home, 'data', 'com.tarkelo.velorane');
const documents = path.join(home, 'Documents');
const outside = path.join(home, 'outside');
for (const d of [appData, documents, outside]) mkdirSync(d, { recursive: true });

// The file a save dialog grants, inside a folder that will be swapped for a link.
const grantedFolder = path.join(documents, 'g');
const grantedFile = path.join(grantedFolder, 'picked.json');
const dialogScript = path.join(home, 'dialogs.json');
// Scripted boxes answer after a while, as a user would: long enough to be seen waiting, even
// behind the seconds a loaded machine's page takes to hand a large body to the relay.
const DIALOG_DELAY_MS = 12000;
writeFileSync(dialogScript, JSON.stringify({ save: [grantedFile], delayMs: DIALOG_DELAY_MS }));

// QDesktopServices hands addresses to xdg-open; this one only writes them down.
const fakeBin = path.join(home, 'bin');
const openedLog = path.join(home, 'opened.log');
mkdirSync(fakeBin);
writeFileSync(path.join(fakeBin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> "${openedLog}"\n`);
chmodSync(path.join(fakeBin, 'xdg-open'), 0o755);

const env = { VELORANE_TEST_DIALOG_SCRIPT: dialogScript, PATH: `${fakeBin}:${process.env.PATH}` };
const enc = (text) => new TextEncoder().encode(text);
const bodyHeaders = (p) => ({ path: encodeURIComponent(p), options: '{}' });
const opened = () => (existsSync(openedLog) ? readFileSync(openedLog, 'utf8').split('\n').filter(Boolean) : []);

// Temporary files of writes in pieces cut short by a hard stop, as found at the next start:
// the program's own old ones go, a young one (a write under way) and any other file stay.
const hour = Date.now() / 1000 - 3600;
mkdirSync(path.join(appData, 'exports'), { recursive: true });
const leftovers = {
  ours: [path.join(appData, '.velorane-0123456789abcdef.tmp'), path.join(appData, 'exports', '.velorane-fedcba9876543210.tmp')],
  kept: [path.join(appData, '.velorane-00000000000000aa.tmp'), path.join(appData, '.velorane-notours.tmp'),
    path.join(appData, 'exports', 'boutique.tmp')],
};
for (const f of [...leftovers.ours, ...leftovers.kept]) writeFileSync(f, Buffer.alloc(64 * 1024, 1));
for (const f of [...leftovers.ours, ...leftovers.kept.slice(1)]) utimesSync(f, hour, hour);

let shell;
let page;

async function start() {
  // Run from inside the application folder: a relative path must still not land there.
  shell = await startShell({ binary: testShellBinary, home, env, cwd: appData });
  ({ page } = await connectPage(shell));
}

// The refusal the host gives a key: the ACL text for a well-formed name, else "not found".
function refusalOf(key) {
  const rest = key.startsWith('plugin:') ? key.slice('plugin:'.length) : null;
  const parts = rest === null ? [] : rest.split('|');
  const wellFormed = parts.length === 2 && parts[0] !== '' && parts[1] !== '';
  return wellFormed ? `Command ${key} not allowed by ACL` : `Command ${key} not found`;
}

await runCases('shell hostile input', [
  ['the test shell starts', start],

  ['at start, the temporary files our writes left by a hard stop are removed, and only those', async () => {
    const deadline = Date.now() + 10000;
    while (leftovers.ours.some((f) => existsSync(f)) && Date.now() < deadline) await sleep(50);
    for (const f of leftovers.ours) assert.equal(existsSync(f), false, `${f} is still there`);
    for (const f of leftovers.kept) assert.equal(existsSync(f), true, `${f} was removed`);
    assert.match(shell.stderr(), /temporary file of a write cut short removed: .*\.velorane-0123456789abcdef\.tmp \(65536 bytes\)/);
  }],

  ['command keys are taken exactly as sent: every variant of a granted key is refused', async () => {
    const granted = ['plugin:app|name', 'plugin:fs|exists', 'plugin:window|is_maximized', 'plugin:dialog|message'];
    const marks = ['\ufeff', '\u200b', '\u200e', '\u202e', '\u2060', '\u00a0', '\u0085', '\u2028', '\u3000', ' ', '\t',
      '\n', '\r', '\0', '\ufffd', '\u00ad'];
    const variants = [];
    for (const key of granted) {
      const bar = key.indexOf('|');
      for (const m of marks) {
        variants.push(m + key, key + m, key.slice(0, 7) + m + key.slice(7), key.slice(0, bar) + m + key.slice(bar),
          key.slice(0, bar + 1) + m + key.slice(bar + 1));
      }
      variants.push(key.toUpperCase(), key.replace('plugin', 'Plugin'), key.replace('|', '\uff5c'), key.replace('|', '%7C'),
        key.replace('|', '||'), `${key}/`, key.replace(':', '\uff1a'), key.replace('i', '\u0131'), `${key}\ud800`);
    }
    const answers = await page.evaluate(async (keys) => Promise.all(keys.map((k) =>
      window.__VELORANE_HOST__.invoke(k, { path: '/', message: 'x', label: 'main' })
        .then((value) => ({ ok: true, value }), (error) => ({ ok: false, error })))), variants);
    assert.equal(answers.length, variants.length);
    variants.forEach((key, i) => {
      const a = answers[i];
      assert.equal(a.ok, false, `${JSON.stringify(key)} passed as a granted key`);
      // A lone surrogate has no exact form in the host's texts: the call is refused as invalid.
      if (/[\ud800-\udfff]/.test(key)) assert.match(a.error, /^invalid call/, JSON.stringify(key));
      else assert.equal(a.error, refusalOf(key), JSON.stringify(key));
    });
    // The granted keys themselves still work.
    assert.deepEqual(await invoke(page, 'plugin:app|name', {}), { ok: true, value: 'VELORANE' });
  }],

  ['every call is answered, however malformed', async () => {
    const results = await page.evaluate(async () => {
      const deep = (n) => '['.repeat(n) + ']'.repeat(n);
      let id = 700000;
      // Calls dispatched straight to the host's world, as a hostile script of the page could.
      const raw = [
        { cmd: 5, args: '{}', headers: '' },
        { cmd: 'plugin:app|name' },
        { cmd: 'plugin:app|name', args: {}, headers: '' },
        { cmd: 'plugin:app|name', args: '', body: 'text', headers: '' },
        { cmd: 'plugin:app|name', args: '{}', body: new Uint8Array(2), headers: '' },
        { cmd: 'plugin:app|name', args: `{"a":${deep(65)}}`, body: null, headers: '' },
        { cmd: 'plugin:app|name', args: `{"a":${deep(200000)}}`, body: null, headers: '' },
        { cmd: 'plugin:app|name', args: 'not json', body: null, headers: '' },
        { cmd: 'plugin:fs|write_file', args: '', body: new Uint8Array(1), headers: deep(3000) },
        { cmd: 'plugin:app|name', args: '{}', body: null, headers: '', extra: [1, [2, [3]]] },
      ];
      const direct = await Promise.all(raw.map((detail) => new Promise((resolve) => {
        const callId = (id += 1);
        const timer = setTimeout(() => resolve({ unanswered: true }), 5000);
        visualViewport.addEventListener('velorane-host-answer', function on(event) {
          const answer = event.detail;
          if (answer.id !== callId) return;
          visualViewport.removeEventListener('velorane-host-answer', on);
          clearTimeout(timer);
          resolve({ ok: answer.ok, error: answer.error, value: answer.value });
        });
        visualViewport.dispatchEvent(new CustomEvent('velorane-host-call', { detail: { id: callId, ...detail } }));
      })));
      // Calls through the interface, with the wrong number of arguments or odd values.
      const h = window.__VELORANE_HOST__;
      const cyclic = {};
      cyclic.self = cyclic;
      let nested = {};
      for (let i = 0; i < 100; i += 1) nested = { n: nested };
      const settle = (p) => Promise.race([
        p.then((value) => ({ ok: true, value }), (error) => ({ ok: false, error, type: typeof error })),
        new Promise((resolve) => setTimeout(() => resolve({ unanswered: true }), 5000)),
      ]);
      const viaInterface = await Promise.all([
        settle(h.invoke()),
        settle(h.invoke('plugin:app|name', {}, undefined, 'extra', 42)),
        settle(h.invoke('plugin:app|name', cyclic)),
        settle(h.invoke('plugin:app|name', nested)),
        settle(h.invoke('plugin:app|name', { n: 1n })),
        settle(h.invoke('plugin:app|name', () => 1)),
        settle(h.invoke('plugin:app|name', {}, { h: nested })),
        settle(h.invoke({ toString() { throw new Error('no name'); } })),
        settle(h.invoke('plugin:app|name', { text: 'x'.repeat(17 * 1024 * 1024) })),
      ]);
      return { direct, viaInterface };
    });
    const { direct, viaInterface } = results;
    direct.forEach((r, i) => {
      assert.notEqual(r.unanswered, true, `direct call ${i} was never answered`);
      if (i === direct.length - 1) assert.deepEqual(r, { ok: true, error: undefined, value: 'VELORANE' }, 'extra members are ignored');
      else assert.equal(r.ok, false, `direct call ${i}`);
    });
    assert.match(direct[5].error, /nested deeper than 64 levels/);
    assert.match(direct[6].error, /nested deeper than 64 levels/);
    assert.match(direct[8].error, /invalid headers/);
    viaInterface.forEach((r, i) => assert.notEqual(r.unanswered, true, `interface call ${i} was never answered`));
    assert.deepEqual(viaInterface[0], { ok: false, error: 'Command undefined not found', type: 'string' });
    assert.deepEqual(viaInterface[1], { ok: true, value: 'VELORANE' });
    for (const i of [2, 4, 7]) assert.equal(viaInterface[i].type, 'string', `interface call ${i} rejects with a text`);
    assert.match(viaInterface[3].error, /^invalid arguments: nested deeper than 64 levels/);
    assert.deepEqual(viaInterface[5], { ok: true, value: 'VELORANE' });
    assert.match(viaInterface[6].error, /^invalid headers: nested deeper than 64 levels/);
    assert.deepEqual(viaInterface[8], { ok: false, error: 'request too large', type: 'string' });
  }],

  ['a named pipe is refused at once, and later file commands still answer', async () => {
    const pipe = path.join(appData, 'pipe');
    execFileSync('mkfifo', [pipe]);
    const started = Date.now();
    const answers = await page.evaluate((p) => Promise.all(Array.from({ length: 20 }, () =>
      window.__VELORANE_HOST__.invoke('plugin:fs|read_text_file', { path: p }).then(() => 'read', (e) => e))), pipe);
    assert.ok(Date.now() - started < 3000, `took ${Date.now() - started} ms`);
    assert.deepEqual(new Set(answers), new Set([`failed to read ${pipe}: not a regular file`]));
    writeFileSync(path.join(appData, 'after.txt'), 'still here');
    const r = await invoke(page, 'plugin:fs|read_text_file', { path: path.join(appData, 'after.txt') });
    assert.equal(Buffer.from(r.value.bytes).toString(), 'still here');
  }],

  ['relative paths are joined to their base folder, never to the working folder', async () => {
    writeFileSync(path.join(appData, 'notes.txt'), 'notes');
    assert.deepEqual(await invoke(page, 'plugin:fs|read_text_file', { path: 'notes.txt' }),
      { ok: false, error: 'forbidden path: notes.txt', errorType: 'string' });
    const w = await invoke(page, 'plugin:fs|write_text_file', enc('x'), { path: 'new.txt', options: '{}' });
    assert.deepEqual(w, { ok: false, error: 'forbidden path: new.txt', errorType: 'string' });
    assert.equal(existsSync(path.join(appData, 'new.txt')), false);
    const r = await invoke(page, 'plugin:fs|read_text_file', { path: 'notes.txt', options: { baseDir: 'AppData' } });
    assert.equal(Buffer.from(r.value.bytes).toString(), 'notes');
  }],

  ['the file scope holds while folders are swapped for links: 0 escapes in 100,000 calls', async () => {
    // In the application folder: swap/ (the real folder) against parked, a link to outside/.
    const inside = path.join(appData, 'swap');
    mkdirSync(inside);
    writeFileSync(path.join(inside, 'f.txt'), 'inside');
    writeFileSync(path.join(outside, 'f.txt'), 'outside');
    symlinkSync(outside, path.join(appData, 'parked'));
    // A file granted by the save dialog: g/ against gparked, a link to outside-g/.
    const outsideGranted = path.join(home, 'outside-g');
    mkdirSync(grantedFolder);
    mkdirSync(outsideGranted);
    writeFileSync(grantedFile, 'granted');
    writeFileSync(path.join(outsideGranted, 'picked.json'), 'outside');
    symlinkSync(outsideGranted, path.join(documents, 'gparked'));
    assert.equal((await invoke(page, 'plugin:dialog|save', { options: {} })).value, grantedFile);

    const swappers = [[inside, path.join(appData, 'parked')], [grantedFolder, path.join(documents, 'gparked')]]
      .map(([a, b]) => {
        const proc = spawn(swapHelper, [a, b], { stdio: ['ignore', 'pipe', 'inherit'] });
        let out = '';
        proc.stdout.on('data', (d) => { out += d; });
        // "close", not "exit": the count is printed last and may arrive after the process ended.
        return { proc, done: new Promise((resolve) => proc.on('close', (code) => resolve({ code, swaps: Number(out) }))) };
      });
    const totals = { calls: 0, served: 0, escapes: 0, refused: 0, other: {} };
    // Each swapper spins a core: with few cores only the one under the batch's folder runs.
    const oneSwapperAtATime = availableParallelism() < 4;
    try {
      await sleep(100);
      const batches = [['appRead', 36000], ['grantedRead', 16000], ['appWrite', 8000], ['grantedWrite', 4000],
        ['appRead', 36000]];
      for (const [kind, count] of batches) {
        if (oneSwapperAtATime) swappers.forEach((s, i) => s.proc.kill(i === (kind.startsWith('app') ? 0 : 1) ? 'SIGCONT' : 'SIGSTOP'));
        const batchStarted = Date.now();
        const r = await page.evaluate(async ([kind, count, insideFile, grantedPath, insideFolder]) => {
          const h = window.__VELORANE_HOST__;
          const expected = kind.startsWith('app') ? 'inside' : 'granted';
          const file = kind.startsWith('app') ? insideFile : grantedPath;
          const body = new TextEncoder().encode(expected);
          const out = { calls: 0, served: 0, escapes: 0, refused: 0, other: {} };
          const one = (i) => {
            if (kind.endsWith('Read')) {
              return h.invoke('plugin:fs|read_file', { path: file }).then((bytes) => {
                out.served += 1;
                if (new TextDecoder().decode(bytes) !== expected) out.escapes += 1;
              });
            }
            // Writes replace the checked file, or make new ones beside it.
            const target = i % 2 === 0 || !kind.startsWith('app') ? file : `${insideFolder}/w${i % 16}.txt`;
            return h.invoke('plugin:fs|write_file', body, { path: encodeURIComponent(target), options: '{}' })
              .then(() => { out.served += 1; });
          };
          const calls = [];
          for (let i = 0; i < count; i += 1) {
            out.calls += 1;
            calls.push(one(i).catch((e) => {
              if (String(e).startsWith('forbidden path: ')) out.refused += 1;
              else out.other[String(e)] = (out.other[String(e)] || 0) + 1;
            }));
          }
          await Promise.all(calls);
          return out;
        }, [kind, count, path.join(inside, 'f.txt'), grantedFile, inside]);
        console.log(`     ${kind}: ${count} calls in ${Date.now() - batchStarted} ms (${r.refused} refused)`);
        totals.calls += r.calls;
        totals.served += r.served;
        totals.escapes += r.escapes;
        totals.refused += r.refused;
        for (const [k, v] of Object.entries(r.other)) totals.other[k] = (totals.other[k] || 0) + v;
      }
    } finally {
      for (const s of swappers) {
        s.proc.kill('SIGCONT');
        s.proc.kill('SIGTERM');
      }
    }
    const ended = await Promise.all(swappers.map((s) => s.done));
    for (const e of ended) {
      assert.equal(e.code, 0);
      assert.ok(e.swaps > 1000, `only ${e.swaps} swaps`);
    }
    assert.equal(totals.calls, 100000);
    assert.equal(totals.escapes, 0, JSON.stringify(totals));
    assert.ok(totals.served > 1000 && totals.refused > 1000, JSON.stringify(totals));
    // Only the system's own failures beside the refusals (a folder gone for an instant).
    // A link met is the scope's refusal however the race falls: never "Not a directory" or
    // "Too many levels of symbolic links".
    for (const text of Object.keys(totals.other)) assert.match(text, /^failed to (read|write) .*: No such file or directory$/);
    // Nothing was written outside, and no temporary file was left on either side.
    assert.deepEqual(readdirSync(outside), ['f.txt']);
    assert.equal(readFileSync(path.join(outside, 'f.txt'), 'utf8'), 'outside');
    assert.deepEqual(readdirSync(outsideGranted), ['picked.json']);
    assert.equal(readFileSync(path.join(outsideGranted, 'picked.json'), 'utf8'), 'outside');
    assert.deepEqual(readdirSync(grantedFolder), ['picked.json']);
    assert.deepEqual(readdirSync(inside).filter((n) => n.endsWith('.tmp')), []);
  }],

  ['a flood of refused calls is answered at the host\'s pace, in bounded host memory', async () => {
    const before = residentMiB(shell.proc.pid);
    let peak = before;
    const poll = setInterval(() => { peak = Math.max(peak, residentMiB(shell.proc.pid)); }, 50);
    const answered = await page.evaluate(async (n) => {
      const calls = [];
      for (let i = 0; i < n; i += 1) {
        calls.push(window.__VELORANE_HOST__.invoke('plugin:window|create', { label: 'x' }).then(() => 'allowed', (e) => e));
      }
      const texts = await Promise.all(calls);
      return { count: texts.length, all: texts.every((t) => t === 'Command plugin:window|create not allowed by ACL') };
    }, 100000).finally(() => clearInterval(poll));
    const after = residentMiB(shell.proc.pid);
    console.log(`     host memory: ${before.toFixed(0)} MiB before, ${peak.toFixed(0)} MiB at most, ${after.toFixed(0)} MiB after`);
    assert.deepEqual(answered, { count: 100000, all: true });
    assert.ok(peak - before < 40, `host memory rose from ${before.toFixed(0)} MiB to ${peak.toFixed(0)} MiB`);
    assert.ok(after - before < 25, `host memory kept ${(after - before).toFixed(0)} MiB after the flood`);
    assert.deepEqual(await invoke(page, 'plugin:app|name', {}), { ok: true, value: 'VELORANE' });
  }],

  ['large reads: above the limit refused at once with its text; 400 MiB arrive whole', async () => {
    const tooLarge = path.join(appData, 'too-large.bin');
    writeFileSync(tooLarge, '');
    truncateSync(tooLarge, READ_LIMIT + 1);
    const started = Date.now();
    assert.deepEqual(await invoke(page, 'plugin:fs|read_file', { path: tooLarge }), {
      ok: false,
      error: `failed to read ${tooLarge}: file too large: ${READ_LIMIT + 1} bytes (the limit is ${READ_LIMIT} bytes)`,
      errorType: 'string',
    });
    assert.ok(Date.now() - started < 2000);
    // Above what the page's engine took in one message before (384 MiB crashed it).
    const large = path.join(appData, 'large.bin');
    writeFileSync(large, 'VELORANE');
    truncateSync(large, 400 * 1024 * 1024);
    const r = await page.evaluate(async (p) => {
      const bytes = await window.__VELORANE_HOST__.invoke('plugin:fs|read_file', { path: p });
      return { length: bytes.length, head: new TextDecoder().decode(bytes.subarray(0, 8)), tail: bytes[bytes.length - 1] };
    }, large);
    assert.deepEqual(r, { length: 400 * 1024 * 1024, head: 'VELORANE', tail: 0 });
    // A read just above the inline size takes the same road.
    const mid = path.join(appData, 'mid.bin');
    writeFileSync(mid, Buffer.alloc(1024 * 1024 + 1, 7));
    const m = await invoke(page, 'plugin:fs|read_file', { path: mid });
    assert.equal(m.value.bytes.length, 1024 * 1024 + 1);
    assert.ok(m.value.bytes.every((b) => b === 7));
  }],

  ['the link opener passes only clean addresses', async () => {
    const clean = ['https://example.com/ok', 'mailto:boutique@example.mg?subject=Facture'];
    const unclean = ['http://', 'https://', 'mailto:', 'tel:', 'http:///etc/passwd', 'mailto:a@example.mg?attach=/etc/passwd',
      'mailto:a@example.mg?subject=x&Attachment=%2Fetc%2Fshadow', 'file:///etc/passwd', 'http://:80/', 'http://@/',
      'https://boutique@:443/', 'mailto:a@example.mg&attach=/etc/passwd', 'mailto:a@example.mg?subject=x%26attach%3D%2Fetc%2Fpasswd'];
    for (const c of ['\u0085', '\u00a0', '\u2028', '\u202e', '\u3000', '\ufeff', '\u200b', '\u0000', '\t']) {
      unclean.push(`${c}https://example.com/a`, `https://exa${c}mple.com/a`, `https://example.com/a${c}`, `mailto:a${c}@example.mg`);
    }
    for (const url of [...unclean, ...clean]) {
      const r = await invoke(page, 'plugin:opener|open_url', { url });
      if (clean.includes(url)) assert.equal(r.ok, true, `${url}: ${r.error}`);
      else assert.deepEqual(r, { ok: false, error: `Not allowed to open url ${url}`, errorType: 'string' }, JSON.stringify(url));
    }
    await sleep(300);
    assert.deepEqual(opened().sort(), [...clean].sort());
  }],

  ['calls from a document that is not the shell\'s own are refused', async () => {
    const server = createServer((req, res) => { res.writeHead(200, { 'content-type': 'text/html' }); res.end('<p>ailleurs</p>'); });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const keys = ['plugin:app|name', 'plugin:fs|exists', 'plugin:fs|read_text_file', 'plugin:fs|write_text_file',
      'plugin:dialog|message', 'plugin:dialog|save', 'plugin:window|close', 'plugin:opener|open_url'];
    try {
      for (const address of [`http://127.0.0.1:${server.address().port}/`, 'data:text/html,<p>data</p>']) {
        await page.goto(address);
        await page.waitForFunction(() => !!window.__VELORANE_HOST__);
        const answers = await page.evaluate((list) => Promise.all(list.map((k) =>
          window.__VELORANE_HOST__.invoke(k, { path: '/', message: 'x', url: 'https://example.com', label: 'main' })
            .then(() => 'allowed', (e) => e))), keys);
        assert.deepEqual(answers, keys.map((k) => `Command ${k} not allowed by ACL`), address);
      }
    } finally {
      server.close();
    }
    await page.goto('velorane://localhost/index.html');
    await page.waitForFunction(() => !!window.__VELORANE_HOST__);
    assert.deepEqual(await invoke(page, 'plugin:app|name', {}), { ok: true, value: 'VELORANE' });
  }],

  ['after document.open() every call is still answered', async () => {
    const mid = path.join(appData, 'mid.bin');
    const answers = await page.evaluate(async (p) => {
      document.open();
      document.write('<p>réécrite</p>');
      document.close();
      const h = window.__VELORANE_HOST__;
      const settle = (call) => Promise.race([
        call.then((v) => ({ ok: true, v: v instanceof Uint8Array ? v.length : v }), (e) => ({ ok: false, e })),
        new Promise((resolve) => setTimeout(() => resolve({ unanswered: true }), 5000)),
      ]);
      // A byte answer too large for a channel message comes by the pickup road.
      return Promise.all([settle(h.invoke('plugin:app|name', {})), settle(h.invoke('plugin:fs|exists', { path: p })),
        settle(h.invoke('plugin:fs|read_file', { path: p }))]);
    }, mid);
    assert.deepEqual(answers, [{ ok: true, v: 'VELORANE' }, { ok: true, v: true }, { ok: true, v: 1024 * 1024 + 1 }]);
    await page.goto('velorane://localhost/index.html');
    await page.waitForFunction(() => !!window.__VELORANE_HOST__);
  }],

  ['a waiting message box holds no other call; a large write body costs the host a small multiple of its size', async () => {
    const folder = path.join(appData, 'box-write');
    mkdirSync(folder);
    const target = path.join(folder, 'big-write.bin');
    const size = 96 * 1024 * 1024;
    const before = residentMiB(shell.proc.pid);
    let peak = before;
    const poll = setInterval(() => { peak = Math.max(peak, residentMiB(shell.proc.pid)); }, 20);
    try {
      await page.evaluate(([p, n]) => {
        const h = window.__VELORANE_HOST__;
        window.__answered = [];
        // Wall-clock times: the test compares them with what it sees on the disk.
        const note = (what) => () => window.__answered.push([what, Date.now()]);
        h.invoke('plugin:dialog|message', { message: 'En attente' }).then(note('box'));
        const body = new Uint8Array(n);
        body[0] = 86;
        body[n - 1] = 69;
        h.invoke('plugin:fs|write_file', body, { path: encodeURIComponent(p), options: '{}' })
          .then(note('write'), (e) => window.__answered.push([`write failed: ${e}`, Date.now()]));
      }, [target, size]);
      // Before, a body this large went alone, after the box: nothing of it reached the disk
      // while the box waited.
      let began = null;
      const deadline = Date.now() + 120000;
      while (began === null && Date.now() < deadline) {
        if (readdirSync(folder).length > 0) began = Date.now();
        else await sleep(10);
      }
      let answered = [];
      while (answered.length < 2 && Date.now() < deadline) {
        answered = await page.evaluate(() => window.__answered.slice());
        if (answered.length < 2) await sleep(100);
      }
      assert.deepEqual(answered.map(([what]) => what).sort(), ['box', 'write']);
      const boxAt = answered.find(([what]) => what === 'box')[1];
      assert.ok(began !== null && began < boxAt, `the write began ${began - boxAt} ms after the box was answered`);
    } finally {
      clearInterval(poll);
    }
    const grew = peak - before;
    console.log(`     host memory for a ${size / 1048576} MiB write body: ${before.toFixed(0)} MiB before, ${peak.toFixed(0)} MiB at most`);
    const written = readFileSync(target);
    assert.deepEqual([written.length, written[0], written[size - 1]], [size, 86, 69]);
    assert.ok(grew < 3 * (size / 1048576), `the host grew by ${grew.toFixed(0)} MiB`);
  }],

  ['reads waiting for the answer budget end with their document: exists answers within 50 ms after the reload', async () => {
    // Each read needs more than half the budget, so they are served one at a time; there are
    // more of them than the shared pool has threads.
    const half = path.join(appData, 'half.bin');
    writeFileSync(half, '');
    truncateSync(half, READ_LIMIT / 2 + 1);
    const before = residentMiB(shell.proc.pid);
    await page.evaluate((p) => {
      for (let i = 0; i < 12; i += 1) window.__VELORANE_HOST__.invoke('plugin:fs|read_file', { path: p }).catch(() => {});
    }, half);
    await sleep(500);
    await page.reload();
    await page.waitForFunction(() => !!window.__VELORANE_HOST__);
    assert.deepEqual(await invoke(page, 'plugin:app|name', {}), { ok: true, value: 'VELORANE' });
    const took = await page.evaluate(async (p) => {
      const started = performance.now();
      await window.__VELORANE_HOST__.invoke('plugin:fs|exists', { path: p });
      return performance.now() - started;
    }, half);
    console.log(`     exists after the reload: ${took.toFixed(1)} ms`);
    assert.ok(took < 50, `exists took ${took.toFixed(0)} ms`);
    // What the gone document's reads held is let go at once, not once the answers' lifetime
    // (60 s) has run out.
    const deadline = Date.now() + 10000;
    while (residentMiB(shell.proc.pid) > before + 256 && Date.now() < deadline) await sleep(100);
    const after = residentMiB(shell.proc.pid);
    console.log(`     host memory: ${before.toFixed(0)} MiB before the reads, ${after.toFixed(0)} MiB after the reload`);
    assert.ok(after < before + 256, `the host still holds ${(after - before).toFixed(0)} MiB`);
    assert.deepEqual(await invoke(page, 'plugin:fs|exists', { path: half }), { ok: true, value: true });
  }],

  ['when the page\'s process dies, the interface is loaded again', async () => {
    await page.evaluate(() => { window.__beforeCrash = true; });
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Page.crash').catch(() => {});
    ({ page } = await connectPage(shell, { timeoutMs: 20000 }));
    assert.equal(await page.evaluate(() => window.__beforeCrash), undefined, 'a fresh page');
    await page.waitForFunction(() => document.querySelector('#root > *') !== null, null, { timeout: 15000 });
    assert.deepEqual(await invoke(page, 'plugin:app|name', {}), { ok: true, value: 'VELORANE' });
    assert.equal(shell.proc.exitCode, null, 'the shell goes on');
  }],

  ['the shell ends normally', async () => {
    await invoke(page, 'plugin:window|close', { label: 'main' }).catch(() => null);
    const ended = await withTimeout(shell.exited, 15000, 'the run to end');
    assert.equal(ended.code, 0, ended.stderr);
  }],

  ['native dialogs on screen stay bounded across reloads; the questions end with their document (the shell itself)', async () => {
    const real = await startShell({ binary: shellBinary, home: freshHome() });
    const title = `boîte hostile ${real.proc.pid}`;
    const onScreen = () => execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' })
      .split('\n').filter((l) => l.includes(`"${title}"`)).length;
    try {
      let { page: p } = await connectPage(real);
      const counts = [];
      const ask = (buttons) => p.evaluate(([t, b]) => {
        for (let i = 0; i < 30; i += 1) {
          window.__VELORANE_HOST__.invoke('plugin:dialog|message', { message: `boîte ${i}`, title: t, buttons: b }).catch(() => {});
        }
      }, [title, buttons]);
      const reload = async () => {
        await p.reload();
        await p.waitForFunction(() => !!window.__VELORANE_HOST__);
      };
      // Questions: closed with the document that asked them.
      for (let round = 0; round < 4; round += 1) {
        await ask('YesNo');
        await sleep(800);
        counts.push(onScreen());
        await reload();
      }
      await sleep(500);
      const left = onScreen();
      // Notices (one OK button) outlive their document, as a success shown just before a
      // reload must: still never more than the bound.
      const notices = [];
      for (let round = 0; round < 3; round += 1) {
        await ask('Ok');
        await sleep(800);
        notices.push(onScreen());
        await reload();
      }
      console.log(`     questions on screen after each round: ${counts.join(', ')}; after the reload: ${left}; notices: ${notices.join(', ')}`);
      assert.ok(counts.every((n) => n > 0 && n <= 8), `questions on screen: ${counts}`);
      assert.equal(left, 0);
      assert.ok(notices.every((n) => n > 0 && n <= 8), `notices on screen: ${notices}`);
      await invoke(p, 'plugin:window|close', { label: 'main' }).catch(() => null);
      const ended = await withTimeout(real.exited, 15000, 'the shell to end');
      assert.equal(ended.code, 0, ended.stderr);
    } finally {
      if (real.proc.exitCode === null) real.proc.kill('SIGKILL');
    }
  }],
]);
