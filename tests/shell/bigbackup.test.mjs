// A backup of some 275 MB through the program's own panel, in velorane-testshell (the shell with
// scripted dialogs): the file goes to the host in pieces, fills a temporary file beside the old
// backup while the old one stays whole, and takes its place only at the end, the host's memory
// staying far below the file's size; a transfer cut off by a reload leaves the old file and no
// temporary file; the backup then restores the shop it was made from.
import assert from 'node:assert/strict';
import { closeSync, mkdirSync, openSync, readdirSync, readSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { connectPage, freshHome, residentMiB, runCases, startShell, testShellBinary, until } from './harness.mjs';

if (!process.env.DISPLAY) {
  console.log('no X display: skipped');
  process.exit(77);
}

const home = freshHome();
const documents = path.join(home, 'Documents');
mkdirSync(documents);
const target = path.join(documents, 'BOUTIQUE_COSMETIQUE_sauvegarde.qvbackup.json');
// Writable without a dialog: a file below the application's data folder.
const appData = path.join(home, 'data', 'com.tarkelo.velorane');
const inAppData = path.join(appData, 'pieces.json');
const dialogScript = path.join(home, 'dialogs.json');
// Yes to: the backup, the backup cut off by the reload, the restore.
writeFileSync(dialogScript, JSON.stringify({ save: [target, target], open: [target], message: ['Yes', 'Yes', 'Yes'] }));

const OLD_BACKUP = '{"appCode":"VELORANE","backupVersion":1,"tables":{}}';
const MOVEMENTS = 40_000;
const temporaryFiles = () => readdirSync(documents).filter((name) => name.endsWith('.tmp'));
const temporarySize = () => {
  const [name] = temporaryFiles();
  try {
    return name === undefined ? -1 : statSync(path.join(documents, name)).size;
  } catch {
    return -1;
  }
};

const bytesAt = (position, length) => {
  const fd = openSync(target, 'r');
  try {
    const buffer = Buffer.alloc(length);
    readSync(fd, buffer, 0, length, position);
    return buffer.toString();
  } finally {
    closeSync(fd);
  }
};

let shell;
let page;

const openTab = (label) =>
  page.evaluate((text) => {
    const nav = document.querySelector('nav[aria-label="Navigation principale"]');
    [...nav.querySelectorAll('button')].find((button) => button.textContent.trim() === text).click();
  }, label);

const press = (label) =>
  page.evaluate((text) => {
    const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === text);
    if (!button) throw new Error(`no button ${text}`);
    button.click();
  }, label);

const statusText = () => page.evaluate(() => document.querySelector('[role="status"]')?.textContent ?? '');

/** Counts and a few records of the program's own database, read without its store. */
const shopSummary = () =>
  page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const opening = indexedDB.open('DravolinDb');
        opening.onerror = () => reject(opening.error);
        opening.onsuccess = () => {
          const db = opening.result;
          const tx = db.transaction(['stockMovements', 'products', 'sales', 'saleItems', 'credits'], 'readonly');
          const out = {};
          for (const name of tx.objectStoreNames) {
            const store = tx.objectStore(name);
            store.count().onsuccess = (e) => (out[name] = e.target.result);
          }
          tx.objectStore('stockMovements').get(12_345).onsuccess = (e) => (out.movement = e.target.result);
          tx.objectStore('credits').get(7).onsuccess = (e) => (out.credit = e.target.result);
          tx.oncomplete = () => {
            db.close();
            resolve(JSON.stringify(out));
          };
        };
      }),
  );

await runCases('shell big backup', [
  ['the test shell starts on the interface and a shop of 275 MB of records is stored', async () => {
    shell = await startShell({ binary: testShellBinary, home, env: { VELORANE_TEST_DIALOG_SCRIPT: dialogScript } });
    ({ page } = await connectPage(shell));
    await page.waitForFunction(() => document.querySelector('#root > *'));
    await page.evaluate(
      (movements) =>
        new Promise((resolve, reject) => {
          const opening = indexedDB.open('DravolinDb');
          opening.onerror = () => reject(opening.error);
          opening.onsuccess = () => {
            const db = opening.result;
            const tx = db.transaction(['stockMovements', 'products', 'sales', 'saleItems', 'credits'], 'readwrite');
            // Long comments with accents make a large file of few records, quick to store.
            const comment = 'Réapprovisionnement de crème éclat « karité » – lot reçu complet ; '.repeat(85);
            for (let id = 1; id <= movements; id += 1) {
              tx.objectStore('stockMovements').put({
                id, productId: 1 + (id % 2000), date: new Date(Date.UTC(2024, 0, 1) + id * 60_000), quantityAdded: id % 50,
                type: 'IN', previousStock: 3, newStock: 3 + (id % 50), costPriceAtTime: 1500.5, sellPriceAtTime: 2025,
                comment: `${id} ${comment}`,
              });
            }
            for (let id = 1; id <= 2000; id += 1) {
              tx.objectStore('products').put({
                id, name: `Crème ${id} 💄`, buyPrice: Number.NaN, sellPrice: 2025, currentStock: id % 9, unit: 'PIÈCE',
                entryDate: new Date(Date.UTC(2023, 4, 31)), lastUpdated: new Date(Date.UTC(2024, 4, 31)),
              });
            }
            for (let id = 1; id <= 5000; id += 1) {
              tx.objectStore('sales').put({
                id, date: new Date(Date.UTC(2024, 0, 1) + id * 600_000), totalAmount: 3000, totalProfit: 800,
                isSpecialCustomerProfit: false, paymentMethod: 'ESPECE', isCredit: id % 10 === 0, shiftId: 1,
              });
              for (let line = 0; line < 2; line += 1) {
                tx.objectStore('saleItems').put({
                  id: id * 2 - line, saleId: id, productId: 1 + (id % 2000), quantity: 1, priceAtSale: 1500,
                  costAtSale: 1100, profitAtSale: 400,
                });
              }
            }
            for (let id = 1; id <= 500; id += 1) {
              tx.objectStore('credits').put({
                id, contactId: 1, type: 'CREDIT_CLIENT', amount: 500, originalAmount: 1000, remainingAmount: 500,
                date: new Date(Date.UTC(2024, 1, 1)), status: 'PARTIAL', description: `Vente à dette #${id * 10}`,
                paymentHistory: [{ amount: 500, paymentDate: new Date(Date.UTC(2024, 1, 5)), reason: 'Acompte' }],
              });
            }
            tx.oncomplete = () => {
              db.close();
              resolve();
            };
            tx.onerror = () => reject(tx.error);
          };
        }),
      MOVEMENTS,
    );
    writeFileSync(target, OLD_BACKUP);
    await openTab('Configuration');
    await page.waitForFunction(() => [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Créer une sauvegarde'));
  }],

  ['a body in pieces is refused as a whole one is, and a failure to make a piece undoes the write', async () => {
    writeFileSync(inAppData, OLD_BACKUP);
    const outcomes = await page.evaluate(async ({ target, outside }) => {
      const asked = { count: 0 };
      async function* pieces(count, failAfter = Infinity) {
        for (let n = 0; n < count; n += 1) {
          asked.count += 1;
          if (n === failAfter) throw new RangeError('Invalid string length');
          yield new Uint8Array(1 << 20).fill(65 + n);
        }
      }
      const send = async (cmd, path, body) => {
        asked.count = 0;
        try {
          await window.__VELORANE_HOST__.invoke(cmd, body, { path: encodeURIComponent(path), options: '{}' });
          return { ok: true, asked: asked.count };
        } catch (error) {
          return { ok: false, error, type: typeof error, asked: asked.count };
        }
      };
      return [
        await send('plugin:fs|write_text_file', outside, pieces(50)),
        await send('plugin:fs|remove', target, pieces(50)),
        await send('plugin:fs|read_text_file', target, pieces(50)),
        await send('plugin:fs|write_text_file', target, pieces(50, 5)),
        await send('plugin:fs|write_text_file', target, (async function* () { yield new Uint8Array(4); yield 'texte'; })()),
      ];
    }, { target: inAppData, outside: path.join(home, 'outside.json') });
    assert.deepEqual(outcomes[0], { ok: false, error: `forbidden path: ${path.join(home, 'outside.json')}`, type: 'string', asked: outcomes[0].asked });
    // Refused at once: the page made no more than the pieces already on their way.
    assert.ok(outcomes[0].asked <= 3, `${outcomes[0].asked} pieces made for a refused write`);
    assert.deepEqual(outcomes[1], { ok: false, error: 'Command plugin:fs|remove not allowed by ACL', type: 'string', asked: outcomes[1].asked });
    assert.equal(outcomes[2].error, 'invalid call: this command takes no body in pieces');
    assert.deepEqual(outcomes[3], { ok: false, error: 'Invalid string length', type: 'string', asked: 6 });
    assert.deepEqual(outcomes[4], { ok: false, error: 'a piece of a body must be a Uint8Array', type: 'string', asked: 0 });
    // Each failure has been answered by the host: its temporary file is already gone.
    assert.deepEqual(readdirSync(appData).filter((name) => name.endsWith('.tmp')), []);
    assert.equal(statSync(inAppData).size, OLD_BACKUP.length);
  }],

  ['the backup goes in pieces into a temporary file and replaces the old one only at the end', async () => {
    await press('Créer une sauvegarde');
    // While the pieces arrive: the old backup whole, the new one growing beside it.
    const sizes = new Set();
    let writingStartedMiB = 0;
    let peakMiB = 0;
    const done = until('the end of the backup', async () => {
      const size = temporarySize();
      if (size >= 0) {
        if (writingStartedMiB === 0) writingStartedMiB = residentMiB(shell.proc.pid);
        peakMiB = Math.max(peakMiB, residentMiB(shell.proc.pid));
        sizes.add(size);
        const oldSize = statSync(target).size;
        if (oldSize !== OLD_BACKUP.length && temporaryFiles().length > 0) throw new Error('the old backup changed before the end');
      }
      return (await statusText()).startsWith('Sauvegarde');
    }, 150_000);
    await done;
    assert.equal(await statusText(), `Sauvegarde enregistrée avec succès : ${target}.`);
    assert.deepEqual(temporaryFiles(), []);
    const bytes = statSync(target).size;
    console.log(`     file: ${(bytes / 1e6).toFixed(0)} MB; temporary file seen at ${sizes.size} sizes; host memory ${writingStartedMiB.toFixed(0)} MiB when the writing began, ${peakMiB.toFixed(0)} MiB at most`);
    assert.ok(bytes > 250e6, `only ${bytes} bytes`);
    assert.ok(sizes.size >= 5, `the temporary file was seen at ${sizes.size} sizes only`);
    assert.ok(peakMiB - writingStartedMiB < 150, `the host grew by ${(peakMiB - writingStartedMiB).toFixed(0)} MiB for a ${(bytes / 2 ** 20).toFixed(0)} MiB file`);
    const head = '{\n  "appCode": "VELORANE",\n  "backupVersion": 1,\n  "exportedAt": "';
    assert.equal(bytesAt(0, head.length), head);
    assert.equal(bytesAt(bytes - 6, 6), '\n  }\n}');
  }],

  ['a backup cut off by a reload leaves the last backup and no temporary file', async () => {
    const before = statSync(target);
    await press('Créer une sauvegarde');
    await until('the new backup to be half written', () => temporarySize() > 50e6, 120_000);
    await page.reload();
    await until('the temporary file to go', () => temporaryFiles().length === 0, 10_000);
    const after = statSync(target);
    assert.equal(after.size, before.size);
    assert.equal(after.mtimeMs, before.mtimeMs);
  }],

  ['the backup restores the shop it was made from', async () => {
    await page.waitForFunction(() => document.querySelector('#root > *'));
    const saved = await shopSummary();
    assert.match(saved, /"stockMovements":40000/);
    await page.evaluate(
      () =>
        new Promise((resolve) => {
          const opening = indexedDB.open('DravolinDb');
          opening.onsuccess = () => {
            const tx = opening.result.transaction(['stockMovements', 'credits'], 'readwrite');
            tx.objectStore('stockMovements').clear();
            tx.objectStore('credits').delete(7);
            tx.oncomplete = () => {
              opening.result.close();
              resolve();
            };
          };
        }),
    );
    await openTab('Configuration');
    await page.waitForFunction(() => [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Restaurer une sauvegarde'));
    const reloaded = page.waitForURL(/\?restored=\d+$/, { timeout: 150_000 });
    await press('Restaurer une sauvegarde');
    await reloaded;
    await page.waitForFunction(() => document.querySelector('#root > *'));
    assert.equal(await shopSummary(), saved);
  }],
], {
  // The shell may still be busy with the restore's page and slow to end on a terminate: it is
  // ended outright and waited for, so that no window of it stays on the display for the next suites.
  after: async () => {
    if (!shell || shell.proc.exitCode !== null) return;
    shell.proc.kill('SIGKILL');
    await shell.exited;
  },
});
