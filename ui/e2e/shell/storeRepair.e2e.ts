// A store filled through the page, its newest log then damaged the ways a power cut or the disk
// can leave it, and the real shell started on it: the store is never deleted, every sale written
// before the damage is there whole, the bytes cut off (and the log as it was, when records that
// passed their checks were cut too) are kept beside the store, the French notice is shown over
// the window exactly when records that passed their checks were lost, and a second start changes
// nothing more. Then damage the repair cannot mend (the MANIFEST): the engine starts the store
// anew, and the copy of the store kept at each start is left under a dated name, told to the user,
// and opens with every sale.
import { cpSync, existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { rm } from 'node:fs/promises';
import path from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import type { DialogLogRecord } from '../harness/shell';
import { activeLog, logRecordSpans, shopStoreFolder, storeLogTail } from '../kill/levelDbLog';
import { buildShellKillPage, freshLaneHome, PostingShell } from '../kill/shellLane';

const ORIGIN = 'velorane_localhost_0.indexeddb';
const SALES = 24;
/** After this many sales the shop's logo is replaced: one record over two blocks of the log. */
const LOGO_AFTER = 12;
const LOGO_CHARS = 45_000;
const BLOCK = 32 * 1024;

interface Filled {
  home: string;
  /** The log as the fill left it. */
  log: Buffer;
  logName: string;
  /** Each sale with the log's size before it was posted and once it had committed. */
  sales: { saleId: number; start: number; end: number }[];
  /** When the fill posted its first and last sale. */
  from: number;
  to: number;
}

let page: string;
let filled: Filled;
const homes: string[] = [];

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const indexedDbOf = (home: string) => path.dirname(shopStoreFolder(home));

async function newHome(lane: string, from?: string): Promise<string> {
  const home = await freshLaneHome(lane);
  homes.push(home);
  if (from) cpSync(from, home, { recursive: true });
  return home;
}

async function until(what: string, done: () => boolean, ms = 20_000): Promise<void> {
  for (const deadline = Date.now() + ms; !done(); await sleep(100)) {
    if (Date.now() > deadline) throw new Error(`${what}: not within ${ms} ms`);
  }
}

beforeAll(async () => {
  page = await buildShellKillPage();
  const home = await newHome('fill');
  const shell = await PostingShell.start(home, page, 'fill', { post: false });
  try {
    expect((await shell.report()).seeded).toBe(true);
    const store = shopStoreFolder(home);
    const logSize = () => statSync(activeLog(store) as string).size;
    const sales: Filled['sales'] = [];
    const from = Date.now();
    for (let sale = 0; sale < SALES; sale += 1) {
      if (sale === LOGO_AFTER) await shell.putLogo(LOGO_CHARS);
      const start = logSize();
      const saleId = await shell.postOne();
      sales.push({ saleId, start, end: logSize() });
    }
    const to = Date.now();
    // The engine's own work after the last commit, then a hard stop.
    await sleep(2500);
    await shell.kill();
    const log = activeLog(store) as string;
    expect(storeLogTail(store)).toEqual({ end: 'whole', tornBytes: 0 });
    filled = { home, log: readFileSync(log), logName: path.basename(log), sales, from, to };
  } catch (error) {
    await shell.kill();
    throw error;
  }
}, 240_000);

afterAll(async () => {
  await Promise.all(homes.map((home) => rm(home, { recursive: true, force: true })));
});

/** A stretch of bytes no writer wrote, the same at every run. */
function strayBytes(size: number): Buffer {
  const out = Buffer.alloc(size);
  let seed = 20261218;
  for (let at = 0; at < size; at += 1) {
    seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
    out[at] = seed >>> 24;
  }
  return out;
}

interface Damage {
  what: string;
  /** The log damaged, and the first byte the damage touched. */
  apply(log: Buffer): { bytes: Buffer; at: number };
  /** Records that pass their checks come after the damage: the cut drops them, and the user is told. */
  dropsValid: boolean;
}

const spans = () => logRecordSpans(filled.log);
const largest = () => spans().reduce((a, b) => (b.end - b.start > a.end - a.start ? b : a));
const zeroFrom = (log: Buffer, at: number, to = log.length) => {
  const bytes = Buffer.from(log);
  bytes.fill(0, at, to);
  return { bytes, at };
};
const flipAt = (log: Buffer, at: number) => {
  const bytes = Buffer.from(log);
  bytes[at] ^= 0x10;
  return { bytes, at };
};

const DAMAGES: Damage[] = [
  { what: "the last record's payload zeroed, its header kept", apply: (log) => zeroFrom(log, (spans().at(-1)?.start as number) + 7), dropsValid: false },
  {
    what: 'zeros from inside a record of several blocks to the end',
    apply: (log) => zeroFrom(log, Math.floor(largest().start / BLOCK) * BLOCK + BLOCK + 1000),
    dropsValid: false,
  },
  { what: 'the last 4 KiB zeroed', apply: (log) => zeroFrom(log, log.length - 4096), dropsValid: false },
  { what: '40,000 stray bytes after the end', apply: (log) => ({ bytes: Buffer.concat([log, strayBytes(40_000)]), at: log.length }), dropsValid: false },
  { what: 'the last byte changed', apply: (log) => flipAt(log, log.length - 1), dropsValid: false },
  { what: 'a byte changed in the middle of the log', apply: (log) => flipAt(log, filled.sales[4].end + 30), dropsValid: true },
  { what: 'a byte changed inside the record of several blocks', apply: (log) => flipAt(log, largest().start + 7 + 20_000), dropsValid: true },
];

/** Where the cut lands: the first byte of the record the damage touched. */
function recordStartAt(at: number): number {
  return spans().find((span) => span.end > at)?.start ?? filled.log.length;
}

/** The files the repair keeps beside the store. */
function keptFiles(home: string): string[] {
  return readdirSync(indexedDbOf(home)).filter((name) => name.startsWith(`${ORIGIN}.leveldb-`)).sort();
}

const messages = (log: DialogLogRecord[]) => log.filter((record) => record.kind === 'message');

/** "18/12/2026 à 10:31" in the notice, read back as epoch milliseconds of its minute. */
function noticeMinute(text: string): number | undefined {
  const match = /(\d{2})\/(\d{2})\/(\d{4}) à (\d{2}):(\d{2})/.exec(text);
  return match ? new Date(Number(match[3]), Number(match[2]) - 1, Number(match[1]), Number(match[4]), Number(match[5])).getTime() : undefined;
}

it.each(DAMAGES)('$what: cut at its first damaged record, nothing acknowledged before it lost', async ({ apply, dropsValid }) => {
  const home = await newHome('repair', filled.home);
  const log = path.join(shopStoreFolder(home), filled.logName);
  const { bytes, at } = apply(filled.log);
  writeFileSync(log, bytes);
  const cutAt = recordStartAt(at);
  const before = filled.sales.filter((sale) => sale.end <= cutAt).map((sale) => sale.saleId);
  const after = filled.sales.filter((sale) => sale.start >= cutAt).map((sale) => sale.saleId);
  expect(before.length).toBeGreaterThan(0);
  if (dropsValid) expect(after.length).toBeGreaterThan(0);

  const first = await PostingShell.start(home, page, 'repair', { post: false, dialogs: {} });
  let notices: DialogLogRecord[];
  try {
    const report = await first.report();
    expect(report.seeded, 'the store was deleted').toBe(false);
    expect(report.problems).toEqual([]);
    expect(report.saleIds).toEqual(expect.arrayContaining(before));
    if (dropsValid) expect(report.saleIds.filter((saleId) => after.includes(saleId))).toEqual([]);
    expect(first.engineStoreLines().filter((line) => /corrupt/i.test(line))).toEqual([]);
    expect(first.app.output()).toContain(`${log} cut to ${cutAt} bytes (`);
    expect(first.app.output()).not.toContain('record store left as it is');

    // Beside the store: the bytes cut off, and the log as it was when records that passed their checks went too.
    const kept = keptFiles(home);
    const cutOff = kept.filter((name) => name.startsWith(`${ORIGIN}.leveldb-${filled.logName}-cut-off-`));
    const original = kept.filter((name) => name.startsWith(`${ORIGIN}.leveldb-${filled.logName}-before-repair-`));
    expect(cutOff).toHaveLength(1);
    expect(original).toHaveLength(dropsValid ? 1 : 0);
    expect(readFileSync(path.join(indexedDbOf(home), cutOff[0])).equals(bytes.subarray(cutAt))).toBe(true);
    if (dropsValid) expect(readFileSync(path.join(indexedDbOf(home), original[0])).equals(bytes)).toBe(true);
    expect(statSync(log).size).toBeGreaterThanOrEqual(cutAt);

    // The notice, over the window, once the window is there.
    if (dropsValid) await first.app.waitForDialog('message', undefined, 20_000);
    // The copy of this start replaces none before it (there was none): it becomes the kept one once the page has read the store.
    await until('the copy of the store confirmed', () => existsSync(path.join(indexedDbOf(home), `${ORIGIN}.kept`)));
    notices = messages(first.app.dialogLog());
  } finally {
    await first.kill();
  }
  if (dropsValid) {
    expect(notices).toHaveLength(1);
    const [notice] = notices;
    expect(notice.title).toBe('Données de la boutique réparées');
    expect(notice.owned).toBe(true);
    expect(notice.message).toContain('les données de la boutique ont dû être réparées');
    expect(notice.message).toContain(`Le fichier abîmé est conservé ici\u00a0:\n${path.join(indexedDbOf(home), keptFiles(home).find((name) => name.includes('-before-repair-')) as string)}`);
    expect(notice.message).toContain("Vérifiez les dernières ventes et, s'il en manque, restaurez une sauvegarde");
    // Up to the last operation read back: a minute of the fill.
    const minute = noticeMinute(notice.message as string);
    expect(minute).toBeGreaterThanOrEqual(filled.from - 60_000);
    expect(minute).toBeLessThanOrEqual(filled.to);
  } else {
    expect(notices).toEqual([]);
  }

  // A second start finds nothing more to do.
  const keptBefore = keptFiles(home);
  const second = await PostingShell.start(home, page, 'repair', { post: false, dialogs: {} });
  try {
    const report = await second.report();
    expect(report.seeded).toBe(false);
    expect(report.problems).toEqual([]);
    expect(report.saleIds).toEqual(expect.arrayContaining(before));
    expect(second.app.output()).not.toMatch(/cut to \d+ bytes|ended inside a record|record store left as it is|holds less than its copy/);
    await until('the copy of the store renewed', () => !existsSync(path.join(indexedDbOf(home), `${ORIGIN}.kept-new`)));
    expect(messages(second.app.dialogLog())).toHaveLength(notices.length);
  } finally {
    await second.kill();
  }
  expect(keptFiles(home)).toEqual(keptBefore);
  expect(readdirSync(indexedDbOf(home)).filter((name) => name.includes('.saved-'))).toEqual([]);
}, 180_000);

it('keeps the copy of the store under a dated name when the engine starts the store anew, and tells where', async () => {
  const home = await newHome('anew', filled.home);
  const indexedDb = indexedDbOf(home);
  // A start whose page read the store: its copy is the kept one.
  const reading = await PostingShell.start(home, page, 'anew', { post: false, dialogs: {} });
  try {
    expect((await reading.report()).seeded).toBe(false);
    await until('the copy of the store confirmed', () => existsSync(path.join(indexedDb, `${ORIGIN}.kept`)));
  } finally {
    await reading.kill();
  }

  // Damage the repair does not mend: a byte of the MANIFEST's first record.
  const store = shopStoreFolder(home);
  const manifest = path.join(store, readFileSync(path.join(store, 'CURRENT'), 'utf8').trim());
  const bytes = readFileSync(manifest);
  bytes[12] ^= 0x10;
  writeFileSync(manifest, bytes);

  const anew = await PostingShell.start(home, page, 'anew', { post: false, dialogs: {} });
  let saved: string;
  try {
    expect((await anew.report()).seeded, 'the engine did not start the store anew').toBe(true);
    expect(anew.app.output()).toContain('MANIFEST');
    expect(anew.app.output()).toContain('left to the store');
    const notice = await anew.app.waitForDialog('message', undefined, 20_000);
    const names = readdirSync(indexedDb).filter((name) => name.startsWith(`${ORIGIN}.saved-`));
    expect(names).toHaveLength(1);
    saved = path.join(indexedDb, names[0]);
    expect(readdirSync(saved).sort()).toEqual(['last-read-start', 'this-start']);
    expect(notice.title).toBe('Données de la boutique recréées');
    expect(notice.owned).toBe(true);
    expect(notice.message).toContain(`est conservée ici\u00a0:\n${saved}\n`);
    expect(notice.message).toContain('Restaurez votre dernière sauvegarde');
    expect(messages(anew.app.dialogLog())).toHaveLength(1);
  } finally {
    await anew.kill();
  }
  const savedFiles = readdirSync(path.join(saved, 'last-read-start', `${ORIGIN}.leveldb`)).sort();

  // A later start leaves it as it is, and says nothing more.
  const later = await PostingShell.start(home, page, 'anew', { post: false, dialogs: {} });
  try {
    expect((await later.report()).seeded).toBe(false);
    await until('the copy of the new store confirmed', () => !existsSync(path.join(indexedDb, `${ORIGIN}.kept-new`)));
    expect(messages(later.app.dialogLog())).toHaveLength(1);
  } finally {
    await later.kill();
  }
  expect(readdirSync(indexedDb).filter((name) => name.startsWith(`${ORIGIN}.saved-`))).toEqual([path.basename(saved)]);
  expect(readdirSync(path.join(saved, 'last-read-start', `${ORIGIN}.leveldb`)).sort()).toEqual(savedFiles);

  // Put back by hand, the copy opens with every sale.
  const restored = await newHome('restored');
  mkdirSync(indexedDbOf(restored), { recursive: true });
  cpSync(path.join(saved, 'last-read-start', `${ORIGIN}.leveldb`), shopStoreFolder(restored), { recursive: true });
  const opened = await PostingShell.start(restored, page, 'restored', { post: false });
  try {
    const report = await opened.report();
    expect(report.seeded).toBe(false);
    expect(report.problems).toEqual([]);
    expect(report.saleIds).toEqual(expect.arrayContaining(filled.sales.map((sale) => sale.saleId)));
  } finally {
    await opened.kill();
  }
}, 240_000);
