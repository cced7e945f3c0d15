// A kill during the engine's own compaction of the five-year store: the shell runs on a copy
// of the prepared profile for KILL_AFTER_MINUTES (the engine compacts only after 5 to 60
// minutes of a process, a random time, once its page has closed), is closed through its window,
// and is killed once the engine's LOG shows the compaction under way. The next start must open
// the store with every record of every table.
//   KILL_AFTER_MINUTES=61  KILL_INTO_COMPACTION_MS=8000  (under run.sh's display, as profile.mjs)
import { cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startShell } from './engines.mjs';
import { log, preparedProfile, skipSockets } from './prepare.mjs';
import { describe, storeState } from './store_state.mjs';

const AFTER_MINUTES = Number(process.env.KILL_AFTER_MINUTES ?? 61);
const INTO_COMPACTION_MS = Number(process.env.KILL_INTO_COMPACTION_MS ?? 8_000);
const STORE = '.local/share/com.tarkelo.velorane/EBWebView/IndexedDB/velorane_localhost_0.indexeddb.leveldb';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const counts = (session) => session.page.evaluate(() => new Promise((resolve, reject) => {
  const request = indexedDB.open('DravolinDb');
  request.onerror = () => reject(request.error);
  request.onsuccess = () => {
    const db = request.result;
    const names = [...db.objectStoreNames];
    const tx = db.transaction(names, 'readonly');
    const found = {};
    for (const name of names) tx.objectStore(name).count().onsuccess = (event) => { found[name] = event.target.result; };
    tx.oncomplete = () => { db.close(); resolve(found); };
    tx.onerror = () => reject(tx.error);
  };
}));

const { folder, meta } = await preparedProfile('shell');
const home = mkdtempSync(path.join(tmpdir(), 'shop-close-kill-'));
let failed = false;
try {
  cpSync(folder, home, { recursive: true, filter: skipSockets });
  const store = path.join(home, STORE);
  console.log(`store before: ${describe(storeState(store, { scopes: true }))}`);
  const first = await startShell(home);
  log(`the shell runs; closed through its window in ${AFTER_MINUTES} minutes`);
  await sleep(Math.max(0, first.startedAt + AFTER_MINUTES * 60_000 - Date.now()));
  await first.page.evaluate(() => window.__VELORANE_HOST__.invoke('plugin:window|close', { label: 'main' })).catch(() => undefined);
  const closedAt = Date.now();
  let compacting = false;
  // Its sweep of stale index entries may come first and last up to a minute.
  while (!compacting && Date.now() - closedAt < 120_000) {
    compacting = /Manual compaction at level-0/.test(readFileSync(path.join(store, 'LOG'), 'utf8'));
    await sleep(250);
  }
  if (compacting) await sleep(INTO_COMPACTION_MS);
  log(compacting ? `the engine compacting ${((Date.now() - closedAt) / 1000).toFixed(1)} s after the close: killed` : 'no compaction by the engine within 120 s of the close: killed anyway');
  await first.kill();
  const lines = readFileSync(path.join(store, 'LOG'), 'utf8').split('\n').filter((line) => /compact|Generated table/i.test(line));
  console.log(`the engine's LOG up to the kill (${lines.length} lines of compaction), its last: ${lines.at(-1) ?? 'none'}`);
  console.log(`store after the kill: ${describe(storeState(store, { scopes: true }))}`);

  const second = await startShell(home);
  try {
    const found = await counts(second);
    for (const [table, expected] of Object.entries(meta.counts)) {
      const ok = found[table] >= expected;
      failed ||= !ok;
      console.log(`${ok ? 'ok  ' : 'FAIL'} ${table}: ${found[table]} records (the fill wrote ${expected})`);
    }
  } finally {
    await second.close();
  }
  console.log(`store after the next start: ${describe(storeState(store, { scopes: true }))}`);
} catch (error) {
  failed = true;
  console.error(error);
} finally {
  rmSync(home, { recursive: true, force: true });
}
process.exitCode = failed ? 1 : 0;
