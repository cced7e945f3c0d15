// Where a start's time goes, on the five-year store: the bare Qt WebEngine view serves a copy of
// the built interface with one script put first, which notes every request the page makes to the
// record store (when asked, when answered, how many records). Printed from the process start:
// the page's navigation, its index page and main script, its first paint, each request and what
// the store's own LOG says it did meanwhile (MANIFEST read, log replayed, compactions).
// The shell serves the same files from its executable: compare its starts with `run.sh start`.
//   TIMELINE_WAIT_MS=8000  TIMELINE_REQUESTS=40  (under run.sh's display, as profile.mjs)
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { SHELL_BINARY, startShell } from './engines.mjs';
import { preparedProfile, skipSockets } from './prepare.mjs';
import { lastOpen, logTime } from './store_state.mjs';

const WAIT_MS = Number(process.env.TIMELINE_WAIT_MS ?? 8_000);
const REQUESTS = Number(process.env.TIMELINE_REQUESTS ?? 40);
const BARE_VIEW = process.env.VELORANE_BARE_VIEW ?? path.join(path.dirname(SHELL_BINARY), 'bench/velorane-bare-view');
const DIST = fileURLToPath(new URL('../../../ui/dist', import.meta.url));
const PROFILE = '.local/share/com.tarkelo.velorane/EBWebView';
const STORE = `${PROFILE}/IndexedDB/velorane_localhost_0.indexeddb.leveldb`;

// Put first into the index page: wraps the store's request methods.
function noteRequests() {
  const requests = (window.__storeRequests = []);
  const wrap = (proto, method, kind) => {
    const original = proto[method];
    proto[method] = function (...args) {
      const asked = performance.now();
      const request = original.apply(this, args);
      const entry = { what: `${kind} ${this.objectStore ? `${this.objectStore.name}.${this.name}` : this.name ?? ''} ${method}`, asked };
      requests.push(entry);
      request.addEventListener('success', () => {
        entry.answered ??= performance.now();
        entry.records = Array.isArray(request.result) ? request.result.length : undefined;
      });
      return request;
    };
  };
  wrap(IDBFactory.prototype, 'open', 'database');
  for (const method of ['getAll', 'getAllKeys', 'get', 'count', 'openCursor']) {
    wrap(IDBObjectStore.prototype, method, 'table');
    wrap(IDBIndex.prototype, method, 'index');
  }
}

const { folder } = await preparedProfile('shell');
const home = mkdtempSync(path.join(tmpdir(), 'shop-timeline-'));
const dist = mkdtempSync(path.join(tmpdir(), 'shop-timeline-dist-'));
try {
  cpSync(folder, home, { recursive: true, filter: skipSockets });
  cpSync(DIST, dist, { recursive: true });
  writeFileSync(path.join(dist, 'note-requests.js'), `(${noteRequests})();\n`);
  const index = readFileSync(path.join(dist, 'index.html'), 'utf8');
  writeFileSync(path.join(dist, 'index.html'), index.replace('<head>', '<head>\n    <script src="./note-requests.js"></script>'));
  const session = await startShell(home, { binary: BARE_VIEW, args: [dist, path.join(home, PROFILE), 'velorane'] });
  const rows = [];
  try {
    const origin = await session.page.evaluate(() => performance.timeOrigin);
    await new Promise((resolve) => setTimeout(resolve, WAIT_MS));
    const page = await session.page.evaluate(() => ({
      navigation: performance.getEntriesByType('navigation')[0].toJSON(),
      paint: performance.getEntriesByType('paint').find((entry) => entry.name === 'first-contentful-paint')?.startTime,
      requests: window.__storeRequests,
    }));
    const at = (t) => origin - session.startedAt + t;
    rows.push({ ms: at(0), what: 'navigation starts (process to page)' });
    rows.push({ ms: at(page.navigation.responseEnd), what: 'index page received' });
    rows.push({ ms: at(page.navigation.domContentLoadedEventEnd), what: 'main script run (DOMContentLoaded)' });
    if (page.paint !== undefined) rows.push({ ms: at(page.paint), what: 'first paint' });
    for (const request of page.requests.slice(0, REQUESTS)) {
      const answered = request.answered === undefined ? 'never answered' : `answered at ${at(request.answered).toFixed(0)} ms`;
      rows.push({ ms: at(request.asked), what: `${request.what}: ${answered}${request.records === undefined ? '' : `, ${request.records} records`}` });
    }
    if (page.requests.length > REQUESTS) rows.push({ ms: Infinity, what: `and ${page.requests.length - REQUESTS} more requests` });
  } finally {
    await session.close();
  }
  for (const line of lastOpen(path.join(home, STORE))) rows.push({ ms: logTime(line) - session.startedAt, what: `LOG ${line.slice(24).replace(/\/\S+\//g, '')}` });
  for (const row of rows.sort((a, b) => a.ms - b.ms)) console.log(`${Number.isFinite(row.ms) ? row.ms.toFixed(0).padStart(6) : '      '} ms  ${row.what}`);
} finally {
  rmSync(home, { recursive: true, force: true });
  rmSync(dist, { recursive: true, force: true });
}
