// The real `velorane` speaks French whatever the system's language: the page's languages
// and locale (date fields, the file chooser), and Qt's own texts on a question and on the
// save dialog, seen in screenshots. Each start runs once with the language unset and once
// with an English one.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { buildDir, connectPage, findWindow, freshHome, runCases, sleep, startShell, windowInfo, withTimeout } from './harness.mjs';

if (!process.env.DISPLAY) {
  console.log('no X display: skipped');
  process.exit(77);
}

const TITLE = 'VELORANE : GESTION PRODUITS COSMÉTIQUES';
const SAVE_TITLE = 'Enregistrer la sauvegarde boutique cosmétique';
const shotDir = process.env.VELORANE_SHOT_DIR || path.join(buildDir, 'test-results');
mkdirSync(shotDir, { recursive: true });

const noLanguage = { LANG: undefined, LC_ALL: undefined, LC_MESSAGES: undefined, LANGUAGE: undefined };
const languages = [
  ['unset', noLanguage],
  ['en_US.UTF-8', { ...noLanguage, LANG: 'en_US.UTF-8', LANGUAGE: 'en_US:en' }],
];

async function until(what, check, ms = 10000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

// The engine's own parts of a form field, from its user-agent shadow tree: the elements
// it names (pseudo), in order, and every text it shows.
async function shadowParts(page, selector) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const { root } = await cdp.send('DOM.getDocument', { depth: -1, pierce: true });
    const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    assert.ok(nodeId, `no ${selector} in the page`);
    const { node } = await cdp.send('DOM.describeNode', { nodeId, depth: -1, pierce: true });
    const parts = [];
    const texts = [];
    const walk = (n) => {
      if (n.nodeType === 3) texts.push(n.nodeValue);
      const attrs = {};
      for (let i = 0; i + 1 < (n.attributes || []).length; i += 2) attrs[n.attributes[i]] = n.attributes[i + 1];
      if (attrs.pseudo) parts.push({ pseudo: attrs.pseudo, placeholder: attrs['aria-placeholder'], value: attrs.value });
      for (const c of [...(n.shadowRoots || []), ...(n.children || [])]) walk(c);
    };
    walk(node);
    return { parts, texts };
  } finally {
    await cdp.detach().catch(() => {});
  }
}

// The screen around the main window, with whatever dialog is over it.
function shootScreen(win, file) {
  const { x, y, width, height } = windowInfo(win);
  execFileSync('import', ['-window', 'root', '-crop', `${width}x${height}+${x}+${y}`, '+repage', file]);
}

// Sends a host command without waiting for its answer (the dialog stays open until closed).
function ask(page, cmd, args) {
  return page.evaluate(([c, a]) => {
    window.__frenchAnswer = window.__VELORANE_HOST__.invoke(c, a).then((v) => ({ ok: true, v }), (e) => ({ ok: false, e: String(e) }));
  }, [cmd, args]);
}

const answer = (page) => page.evaluate(() => window.__frenchAnswer);

function pressEscapeIn(id) {
  execFileSync('xdotool', ['windowactivate', '--sync', id]);
  execFileSync('xdotool', ['key', 'Escape']);
}

const cases = [];
for (const [label, env] of languages) {
  const shot = (name) => path.join(shotDir, `french-${name}-lang-${label.replace(/[^A-Za-z0-9]+/g, '-')}.png`);
  let shell;
  let page;
  let win;
  cases.push(
    [`LANG ${label}: the page announces fr-FR and its engine speaks French`, async () => {
      // Started in its own home, where the file dialogs open.
      const home = freshHome();
      shell = await startShell({ env, home, cwd: home });
      ({ page } = await connectPage(shell));
      win = await until('the main window', () => findWindow(TITLE, shell.proc.pid));
      const facts = await page.evaluate(() => ({
        language: navigator.language,
        languages: [...navigator.languages],
        locale: Intl.DateTimeFormat().resolvedOptions().locale,
        day: new Date(Date.UTC(2026, 1, 10, 12)).toLocaleDateString(undefined, { timeZone: 'UTC' }),
      }));
      assert.equal(facts.language, 'fr-FR', JSON.stringify(facts));
      assert.deepEqual(facts.languages, ['fr-FR', 'fr']);
      assert.match(facts.locale, /^fr\b/);
      assert.equal(facts.day, '10/02/2026', 'dates day first');
    }],

    [`LANG ${label}: a date field of the dashboard reads jj/mm/aaaa, day first`, async () => {
      await page.waitForFunction(() => !!document.querySelector('input[type="date"]'), null, { timeout: 15000 });
      const { parts } = await shadowParts(page, 'input[type="date"]');
      const fields = parts.filter((p) => /^-webkit-datetime-edit-(day|month|year)-field$/.test(p.pseudo));
      assert.deepEqual(fields.map((f) => f.pseudo.replace(/^-webkit-datetime-edit-|-field$/g, '')), ['day', 'month', 'year']);
      assert.deepEqual(fields.map((f) => f.placeholder), ['jj', 'mm', 'aaaa']);
      const box = await page.evaluate(() => {
        const r = document.querySelector('input[type="date"]').getBoundingClientRect();
        return { x: r.x, y: r.y, width: r.width, height: r.height };
      });
      const clip = { x: box.x - 16, y: box.y - 12, width: box.width + 32, height: box.height + 24 };
      await page.screenshot({ path: shot('date-field'), clip });
      // The same field empty, as a new form shows one; then as it was.
      const value = await page.evaluate(() => {
        const input = document.querySelector('input[type="date"]');
        const was = input.value;
        input.value = '';
        return was;
      });
      await page.screenshot({ path: shot('date-field-empty'), clip });
      await page.evaluate((was) => { document.querySelector('input[type="date"]').value = was; }, value);
    }],

    [`LANG ${label}: the file chooser reads "Choisir un fichier" and "Aucun fichier choisi"`, async () => {
      await page.evaluate(() => {
        const input = Object.assign(document.createElement('input'), { type: 'file', id: 'french-file-probe', hidden: true });
        document.body.append(input);
      });
      const { parts, texts } = await shadowParts(page, '#french-file-probe');
      await page.evaluate(() => document.getElementById('french-file-probe').remove());
      assert.equal(parts.find((p) => p.pseudo === '-webkit-file-upload-button')?.value, 'Choisir un fichier');
      assert.ok(texts.includes('Aucun fichier choisi'), JSON.stringify(texts));
    }],

    [`LANG ${label}: a question over the window (screenshot), closed as a No`, async () => {
      await ask(page, 'plugin:dialog|message', { message: 'Voulez-vous enregistrer ce produit ?', buttons: 'YesNo' });
      const box = await until('the question on screen', () => {
        const id = findWindow('VELORANE', shell.proc.pid);
        return id && windowInfo(id).mapState === 'IsViewable' ? id : null;
      });
      await sleep(400);
      shootScreen(win, shot('question'));
      pressEscapeIn(box);
      assert.deepEqual(await until('the answer', () => answer(page)), { ok: true, v: 'No' });
    }],

    [`LANG ${label}: the save dialog (screenshot), cancelled`, async () => {
      await ask(page, 'plugin:dialog|save', {
        options: {
          title: SAVE_TITLE,
          defaultPath: 'BOUTIQUE_COSMETIQUE_sauvegarde_2026-02-10.qvbackup.json',
          filters: [{ name: 'Sauvegarde boutique cosmétique', extensions: ['qvbackup.json', 'json'] }],
        },
      });
      const dialog = await until('the save dialog on screen', () => {
        const id = findWindow(SAVE_TITLE, shell.proc.pid);
        return id && windowInfo(id).mapState === 'IsViewable' ? id : null;
      });
      await sleep(600);
      shootScreen(win, shot('save-dialog'));
      pressEscapeIn(dialog);
      assert.deepEqual(await until('the answer', () => answer(page)), { ok: true, v: null });
    }],

    [`LANG ${label}: closing the window ends the program`, async () => {
      await page.evaluate(() => window.__VELORANE_HOST__.invoke('plugin:window|close', { label: 'main' })).catch(() => {});
      const { code, stderr } = await withTimeout(shell.exited, 20000, 'the process to end');
      assert.equal(code, 0, stderr);
      assert.doesNotMatch(stderr, /French texts/);
    }],
  );
}

await runCases('shell in French', cases);
