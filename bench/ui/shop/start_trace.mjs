// What the web engine reads while it opens the five-year store: the bare Qt WebEngine view (or
// the shell, TRACE_PROGRAM=shell) runs under strace on a copy of the prepared profile, and every
// read of the store's files is put against the file it hit: its level and key range in the
// MANIFEST, and what its entries are (records, indexes, or the engine's own scope records, live
// or deleted). Printed per thread, from the process start, in the order the files were first read.
// strace slows every read down: the times show the order and the shares, not the start's speed.
//   TRACE_WAIT_MS=10000  TRACE_PROGRAM=bare|shell  TRACE_HOME=<home folder of a shell profile>
//   (under run.sh's display, as profile.mjs)
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { SHELL_BINARY, startShell } from './engines.mjs';
import { preparedProfile, skipSockets } from './prepare.mjs';
import { keyRegion, manifestLevels, storeState, describe, tableEntries } from './store_state.mjs';

const WAIT_MS = Number(process.env.TRACE_WAIT_MS ?? 10_000);
const PROGRAM = process.env.TRACE_PROGRAM ?? 'bare';
const BARE_VIEW = process.env.VELORANE_BARE_VIEW ?? path.join(path.dirname(SHELL_BINARY), 'bench/velorane-bare-view');
const DIST = fileURLToPath(new URL('../../../ui/dist', import.meta.url));
const PROFILE = '.local/share/com.tarkelo.velorane/EBWebView';
const STORE = `${PROFILE}/IndexedDB/velorane_localhost_0.indexeddb.leveldb`;
const MiB = (bytes) => `${(bytes / 2 ** 20).toFixed(2)} MiB`;

const folder = process.env.TRACE_HOME ?? (await preparedProfile('shell')).folder;
const home = mkdtempSync(path.join(tmpdir(), 'shop-trace-'));
try {
  cpSync(folder, home, { recursive: true, filter: skipSockets });
  const store = path.join(home, STORE);
  const manifest = manifestLevels(path.join(store, readFileSync(path.join(store, 'CURRENT'), 'utf8').trim()));
  console.log(`store: ${describe(storeState(store, { scopes: true }))}`);
  const tables = new Map(manifest.tables.map((table) => [`${String(table.number).padStart(6, '0')}.ldb`, table]));

  const output = path.join(home, 'strace.txt');
  const target = PROGRAM === 'shell' ? [SHELL_BINARY] : [BARE_VIEW, DIST, path.join(home, PROFILE), 'velorane'];
  const session = await startShell(home, { binary: '/usr/bin/strace', args: ['-f', '-ttt', '-y', '-e', 'trace=openat,read,pread64', '-o', output, ...target] });
  await new Promise((resolve) => setTimeout(resolve, WAIT_MS));
  // strace leaves a terminated program running: the program is ended first, then strace ends with it.
  const traced = readFileSync(`/proc/${session.pid}/task/${session.pid}/children`, 'utf8').split(/\s+/).filter(Boolean);
  for (const pid of traced) process.kill(Number(pid), 'SIGTERM');
  await Promise.race([session.exited, new Promise((resolve) => setTimeout(resolve, 15_000))]);
  await session.close();

  // Each read of a file of the store: thread, time from the process start, file, bytes.
  // A read another thread interrupted comes in two lines: its file on the first, its size on the second.
  const reads = [];
  const whole = /^(\d+) +(\d+\.\d+) (?:read|pread64)\(\d+<([^>]+)>.*\) += (\d+)/;
  const begun = /^(\d+) +(\d+\.\d+) (?:read|pread64)\(\d+<([^>]+)>.*<unfinished \.\.\.>/;
  const resumed = /^(\d+) +\d+\.\d+ <\.\.\. (?:read|pread64) resumed>.*\) += (\d+)/;
  const pending = new Map();
  const note = (thread, at, file, bytes) => {
    if (file.startsWith(store)) reads.push({ thread, at: Number(at) * 1000 - session.startedAt, file: path.basename(file), bytes: Number(bytes) });
  };
  for (const text of readFileSync(output, 'utf8').split('\n')) {
    let match;
    if ((match = whole.exec(text))) note(match[1], match[2], match[3], match[4]);
    else if ((match = begun.exec(text))) pending.set(match[1], { at: match[2], file: match[3] });
    else if ((match = resumed.exec(text)) && pending.has(match[1])) {
      const { at, file } = pending.get(match[1]);
      pending.delete(match[1]);
      note(match[1], at, file, match[2]);
    }
  }
  const threads = new Map();
  for (const read of reads) {
    const files = threads.get(read.thread) ?? threads.set(read.thread, new Map()).get(read.thread);
    const file = files.get(read.file) ?? files.set(read.file, { first: read.at, last: read.at, bytes: 0 }).get(read.file);
    file.last = read.at;
    file.bytes += read.bytes;
  }
  const entriesOf = new Map();
  const kinds = (name) => {
    if (!entriesOf.has(name)) entriesOf.set(name, existsSync(path.join(folder, STORE, name)) ? tableEntries(path.join(folder, STORE, name)) : undefined);
    const counts = entriesOf.get(name);
    if (!counts) return '';
    return Object.entries(counts).map(([region, { live, deleted }]) => `${region} ${live.toLocaleString('en')}${deleted ? ` + ${deleted.toLocaleString('en')} deleted` : ''}`).join(', ');
  };
  const range = (table) => {
    const [from, to] = [table.smallest, table.largest].map((key) => keyRegion(key.subarray(0, key.length - 8)));
    return from === to ? from : `${from} → ${to}`;
  };
  for (const [thread, files] of threads) {
    const total = [...files.values()].reduce((sum, file) => sum + file.bytes, 0);
    console.log(`\nthread ${thread}: ${files.size} files, ${MiB(total)} read`);
    for (const [name, file] of [...files].sort((a, b) => a[1].first - b[1].first)) {
      const table = tables.get(name);
      const what = table ? `level ${table.level}, ${range(table)}, ${MiB(table.size)}: ${kinds(name)}` : name.endsWith('.ldb') ? 'made during the run' : '';
      console.log(`  ${file.first.toFixed(0).padStart(6)}–${file.last.toFixed(0).padStart(6)} ms  ${name.padEnd(16)} ${MiB(file.bytes).padStart(10)}  ${what}`);
    }
  }
} finally {
  rmSync(home, { recursive: true, force: true });
}
