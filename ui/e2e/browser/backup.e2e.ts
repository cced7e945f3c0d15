import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium, type Browser, type Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buildShopRecords, recordCount, type ShopRecords } from '../../backup/shopFixture';
import { CHROMIUM_ARGS, CHROMIUM_PATH, launchApp, PageDialogs } from '../harness/browser';
import { serveDist, type StaticServer } from '../harness/staticServer';

const BACKUP_NAME = /^BOUTIQUE_COSMETIQUE_sauvegarde_\d{4}-\d{2}-\d{2}\.qvbackup\.json$/;
const RESTORED = 'Restauration terminée. L’application va se recharger.';
const IN_USE = 'La base locale est encore utilisée. Fermez puis rouvrez l’application et relancez la réinitialisation.';

let scratch: string;
beforeAll(() => {
  scratch = mkdtempSync(path.join(tmpdir(), 'velorane-backup-e2e-'));
});
afterAll(() => rmSync(scratch, { recursive: true, force: true }));

const openTab = (page: Page, label: string) =>
  page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: label }).click();

async function addMember(page: Page, dialogs: PageDialogs, first: string, last: string) {
  await page.getByRole('button', { name: 'Ajouter un membre' }).click();
  await page.getByPlaceholder('Prénom', { exact: true }).fill(first);
  await page.getByPlaceholder('Nom de famille').fill(last);
  await page.getByPlaceholder('Adresse complète').fill('Ivato');
  dialogs.answerNextConfirm(true);
  await page.getByRole('button', { name: 'Ajouter', exact: true }).click();
  await page.getByRole('cell', { name: `${last} ${first}` }).waitFor();
}

const memberNames = (page: Page) => page.locator('tbody tr td:first-child').allInnerTexts();

/** Every record of every table, read with the raw store API, as one text. */
function storedText(page: Page): Promise<string> {
  return page.evaluate(
    () =>
      new Promise<string>((resolve, reject) => {
        const request = indexedDB.open('DravolinDb');
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
          const database = request.result;
          const names = Array.from(database.objectStoreNames);
          const tx = database.transaction(names, 'readonly');
          const all: Record<string, unknown> = {};
          for (const name of names) {
            const read = tx.objectStore(name).getAll();
            read.onsuccess = () => (all[name] = read.result);
          }
          tx.oncomplete = () => {
            database.close();
            resolve(JSON.stringify(all));
          };
        };
      }),
  );
}

function backupText(records: ShopRecords): string {
  return JSON.stringify({ appCode: 'VELORANE', backupVersion: 1, exportedAt: new Date().toISOString(), tables: records }, null, 2);
}

describe('backup and restore in a browser', () => {
  it('downloads a backup, restores it over changed data from the file chooser, and reloads on the old data', async () => {
    const app = await launchApp();
    const { page, dialogs } = app;
    await openTab(page, 'Personnel');
    await addMember(page, dialogs, 'Hery', 'Rabe');
    await addMember(page, dialogs, 'Aina', 'Andria');

    await openTab(page, 'Configuration');
    dialogs.answerNextConfirm(true);
    const downloading = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Créer une sauvegarde' }).click();
    const download = await downloading;
    await page.getByText('Sauvegarde téléchargée avec succès.').waitFor();
    expect(download.suggestedFilename()).toMatch(BACKUP_NAME);
    const file = path.join(scratch, download.suggestedFilename());
    await download.saveAs(file);
    const text = readFileSync(file, 'utf8');
    const saved = JSON.parse(text);
    expect(Object.keys(saved)).toEqual(['appCode', 'backupVersion', 'exportedAt', 'tables']);
    expect(text).toBe(JSON.stringify(saved, null, 2));
    expect(saved.tables.personnel.map((row: { lastName: string }) => row.lastName)).toEqual(['Rabe', 'Andria']);
    expect(saved.tables.personnel[0].createdAt).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);

    await openTab(page, 'Personnel');
    await addMember(page, dialogs, 'Fara', 'Rakoto');
    await openTab(page, 'Configuration');

    // A file that is not JSON, twice: the chooser takes the same file again.
    const broken = path.join(scratch, 'broken.qvbackup.json');
    writeFileSync(broken, '{ "appCode": "VELORANE", ');
    for (let attempt = 0; attempt < 2; attempt += 1) {
      const choosing = page.waitForEvent('filechooser');
      await page.getByRole('button', { name: 'Restaurer une sauvegarde' }).click();
      await page.getByRole('status').waitFor({ state: 'detached' });
      await (await choosing).setFiles(broken);
      await page.getByRole('status').filter({ hasText: /JSON/ }).waitFor();
    }

    dialogs.answerNextConfirm(true);
    const choosing = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: 'Restaurer une sauvegarde' }).click();
    const reloaded = page.waitForURL(/\/index\.html\?restored=\d+$/);
    await (await choosing).setFiles(file);
    await page.getByText(RESTORED).waitFor();
    expect(dialogs.confirms.at(-1)).toMatch(
      /^Restaurer la sauvegarde du \d{2}\/\d{2}\/\d{4} \d{2}:\d{2}:\d{2} \?\n\nAttention : les données actuelles seront remplacées par celles de cette sauvegarde\.$/,
    );
    expect(await page.getByRole('button', { name: 'Restaurer une sauvegarde' }).isDisabled()).toBe(true);
    await reloaded;
    await openTab(page, 'Personnel');
    await expect.poll(() => memberNames(page)).toEqual(['Andria Aina', 'Rabe Hery']);
    expect(app.errors.filter((error) => !/JSON/.test(error))).toEqual([]);
  });

  it('erases nothing while a second page of the program holds the database', async () => {
    const app = await launchApp();
    const { page, dialogs } = app;
    await openTab(page, 'Personnel');
    await addMember(page, dialogs, 'Hery', 'Rabe');

    const second = await app.context.newPage();
    const secondDialogs = new PageDialogs(second);
    await second.goto(`${app.baseUrl}/index.html`);
    await openTab(second, 'Configuration');
    secondDialogs.answerConfirms(true, true);
    await second.getByRole('button', { name: 'Réinitialiser toutes les données' }).click();
    expect(await secondDialogs.waitForAlert('Erreur lors de la réinitialisation')).toBe(
      `Erreur lors de la réinitialisation : ${IN_USE}`,
    );
    expect(await second.getByRole('button', { name: 'Réinitialiser toutes les données' }).isEnabled()).toBe(true);

    // The first page goes on reading and writing its data.
    await addMember(page, dialogs, 'Aina', 'Andria');
    expect(await memberNames(page)).toEqual(['Andria Aina', 'Rabe Hery']);
    await second.close();
  });
});

describe('a restore cut off by killing the browser', () => {
  let server: StaticServer;
  beforeAll(async () => {
    server = await serveDist();
  });
  afterAll(() => server.close());

  /** Chromium on a profile of its own, started by us so that it can be killed outright. */
  interface Run {
    process: ChildProcess;
    browser: Browser;
    page: Page;
    dialogs: PageDialogs;
  }

  async function kill(run: Run): Promise<void> {
    if (run.process.exitCode !== null || run.process.signalCode !== null) return;
    const exited = new Promise((resolve) => run.process.once('exit', resolve));
    process.kill(-run.process.pid!, 'SIGKILL');
    await exited;
    await run.browser.close().catch(() => undefined);
  }

  async function startBrowser(profile: string): Promise<Run> {
    rmSync(path.join(profile, 'DevToolsActivePort'), { force: true });
    // A process group of its own, so that the kill takes its helper processes along.
    const child = spawn(CHROMIUM_PATH, [...CHROMIUM_ARGS, '--headless', `--user-data-dir=${profile}`, '--remote-debugging-port=0', 'about:blank'], {
      stdio: 'ignore',
      detached: true,
    });
    const portFile = path.join(profile, 'DevToolsActivePort');
    const deadline = Date.now() + 20_000;
    while (!existsSync(portFile) || readFileSync(portFile, 'utf8').split('\n').length < 2) {
      if (Date.now() > deadline) throw new Error('chromium did not open its debugging port');
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    const port = readFileSync(portFile, 'utf8').split('\n')[0];
    const browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`);
    const context = browser.contexts()[0];
    // Counts the store's writes and notes the restore's commit, so the kill lands in between.
    await context.addInitScript(() => {
      const marks = { puts: 0, committed: false };
      Object.assign(window, { __restoreMarks: marks });
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (this: IDBObjectStore, ...args: Parameters<IDBObjectStore['put']>) {
        marks.puts += 1;
        return put.apply(this, args);
      };
      const transaction = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function (this: IDBDatabase, ...args: Parameters<IDBDatabase['transaction']>) {
        const tx = transaction.apply(this, args);
        if (tx.objectStoreNames.length === 11 && tx.mode === 'readwrite') tx.addEventListener('complete', () => (marks.committed = true));
        return tx;
      };
    });
    const page = context.pages()[0] ?? (await context.newPage());
    await page.goto(`${server.baseUrl}/index.html`);
    await page.waitForSelector('#root > *');
    return { process: child, browser, page, dialogs: new PageDialogs(page) };
  }

  /**
   * Picks `file` in the panel's chooser. The engine reads it from disk itself: the test driver
   * would otherwise carry its bytes over the debugging connection, which it refuses past 50 MB.
   */
  async function restoreFile(page: Page, file: string) {
    await openTab(page, 'Configuration');
    await page.getByRole('button', { name: 'Restaurer une sauvegarde' }).waitFor();
    const cdp = await page.context().newCDPSession(page);
    const { result } = await cdp.send('Runtime.evaluate', { expression: 'document.querySelector(\'[data-testid="backup-file-chooser"]\')' });
    await cdp.send('DOM.setFileInputFiles', { files: [file], objectId: result.objectId });
    await cdp.detach();
  }

  it('leaves the old data whole', async () => {
    const profile = path.join(scratch, 'profile');
    const oldFile = path.join(scratch, 'old.qvbackup.json');
    const newFile = path.join(scratch, 'new.qvbackup.json');
    writeFileSync(oldFile, backupText(buildShopRecords(200, 1)));
    const large = buildShopRecords(40_000, 2);
    writeFileSync(newFile, backupText(large));

    let run = await startBrowser(profile);
    try {
      run.dialogs.answerNextConfirm(true);
      const reloaded = run.page.waitForURL(/\?restored=/);
      await restoreFile(run.page, oldFile);
      await reloaded;
      await run.page.waitForSelector('#root > *');
      const before = await storedText(run.page);
      expect(JSON.parse(before).sales).toHaveLength(200);

      run.dialogs.answerNextConfirm(true);
      await restoreFile(run.page, newFile);
      const marks = () => run.page.evaluate(() => (window as unknown as { __restoreMarks: { puts: number; committed: boolean } }).__restoreMarks);
      await expect.poll(async () => (await marks()).puts, { timeout: 60_000, interval: 20 }).toBeGreaterThan(0);
      expect((await marks()).committed).toBe(false);
      await kill(run);

      run = await startBrowser(profile);
      expect(await storedText(run.page)).toBe(before);
      expect(recordCount(large)).toBeGreaterThan(200_000);
    } finally {
      await kill(run);
    }
  }, 180_000);
});
