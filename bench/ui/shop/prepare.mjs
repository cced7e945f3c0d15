// The five-year database, prepared once a day per engine and kept in .cache/: the benchmark and
// the soak run copy it before each run, so that each run starts from the same records.
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startHeadless, startShell } from './engines.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
export const SEED = Number(process.env.BENCH_SEED ?? 20_261_216);
export const SCALE = Number(process.env.BENCH_SCALE ?? 1);
const CACHE = path.join(here, '.cache');

/**
 * Installed before the interface's own scripts (the store takes the engine's transaction function
 * when it opens the database): when each read-write transaction was opened and when it committed,
 * with the page's clock, so that a write is timed from the start of its own transaction.
 */
export const WRITE_PROBE = `(() => {
  const opened = (window.__writeTransactions = []);
  const transaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (...args) {
    const made = transaction.apply(this, args);
    if (args[1] === 'readwrite') {
      const record = { start: performance.now(), end: undefined };
      opened.push(record);
      made.addEventListener('complete', () => (record.end = performance.now()));
    }
    return made;
  };
})();`;

export const log = (text) => console.log(`${new Date().toISOString().slice(11, 19)} ${text}`);

/** Starts an engine on a profile folder: the shell's HOME, or the headless engine's own folder. */
export const start = (engine, folder, options) => (engine === 'shell' ? startShell(folder, options) : startHeadless(folder));

/** Copies a prepared profile, leaving out the shell's runtime sockets and chromium's locks. */
export const skipSockets = (source) => !source.endsWith(`${path.sep}.runtime`) && !/Singleton(Lock|Socket|Cookie)$/.test(source);

export function forwardConsole(session) {
  session.page.on('console', (message) => {
    const text = message.text();
    if (text.startsWith('[banc]')) log(`${session.name}: ${text}`);
    else if (message.type() === 'error') log(`${session.name}: console error: ${text}`);
  });
  session.page.on('pageerror', (error) => log(`${session.name}: page error: ${error}`));
}

function today() {
  const now = new Date();
  return `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;
}

// Per engine, seed, scale, fixture and day ("today" must hold the day's sales).
function preparedKey(engine) {
  const fixture = createHash('sha256').update(readFileSync(path.join(here, 'kit/fixture.ts'))).digest('hex').slice(0, 12);
  return `${engine}-seed${SEED}-scale${SCALE}-${fixture}-${today()}`;
}

/** The folder of the prepared profile of `engine`, made first when there is none for today. */
export async function preparedProfile(engine) {
  mkdirSync(CACHE, { recursive: true });
  const key = preparedKey(engine);
  const folder = path.join(CACHE, key);
  if (existsSync(path.join(folder, 'meta.json'))) return { folder: path.join(folder, 'profile'), meta: JSON.parse(readFileSync(path.join(folder, 'meta.json'), 'utf8')) };
  // Profiles of another day are of no more use.
  for (const old of readdirSync(CACHE)) if (!old.endsWith(today())) rmSync(path.join(CACHE, old), { recursive: true, force: true });
  const profile = path.join(folder, 'profile');
  mkdirSync(profile, { recursive: true });
  log(`${engine}: writing the five-year shop into a fresh profile (once a day; this takes minutes)`);
  const session = await start(engine, profile);
  forwardConsole(session);
  try {
    await session.page.evaluate(readFileSync(path.join(here, 'dist/kit.js'), 'utf8'));
    const info = { seed: SEED, scale: SCALE, madeAt: Date.now() };
    const began = Date.now();
    const counts = await session.page.evaluate((fixture) => window.shopBench.fill(fixture), info);
    log(`${engine}: ${JSON.stringify(counts)} in ${((Date.now() - began) / 1000).toFixed(0)} s`);
    const meta = { info, counts, fillSeconds: (Date.now() - began) / 1000 };
    await session.close();
    writeFileSync(path.join(folder, 'meta.json'), JSON.stringify(meta));
    return { folder: profile, meta };
  } catch (error) {
    await session.close();
    rmSync(folder, { recursive: true, force: true });
    throw error;
  }
}
