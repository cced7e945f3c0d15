// The largest file reads the page takes: for each size, a file of that many bytes in the
// application folder is read through "plugin:fs|read_file" in the real shell, and the time
// and the highest resident memory of the host process and of the page's processes are
// recorded. The read limit of the file service comes from these figures; files above it
// are refused, which the last row shows.
// Usage: node bench/read_answer.mjs [MiB,MiB,...]   (needs an X display)
import { readdirSync, readFileSync, rmSync, truncateSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { connectPage, freshHome, shellBinary, startShell } from '../tests/shell/harness.mjs';

const sizes = (process.argv[2] || '64,128,256,384,500,501').split(',').map(Number);

function processTree(root) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // a process that ended meanwhile
    }
  }
  const out = [];
  const stack = [root];
  while (stack.length > 0) for (const c of children.get(stack.pop()) || []) out.push(c), stack.push(c);
  return out;
}

function residentMiB(pid) {
  try {
    return Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) / 1024;
  } catch {
    return 0;
  }
}

const home = freshHome();
const folder = path.join(home, 'data', 'com.tarkelo.velorane');
const shell = await startShell({ binary: shellBinary, home });
let { page } = await connectPage(shell);
let crashed = false;
page.on('crash', () => { crashed = true; });

console.log(`engine: ${await page.evaluate(() => navigator.userAgent.match(/Chrome\/[\d.]+/)?.[0])}`);
console.log('MiB      ms   host MiB (peak)   page MiB (peak)   answer');
for (const mib of sizes) {
  const file = path.join(folder, `read-${mib}.bin`);
  writeFileSync(file, 'VELORANE');
  truncateSync(file, mib * 1024 * 1024);
  const peak = { host: residentMiB(shell.proc.pid), page: 0 };
  const poll = setInterval(() => {
    peak.host = Math.max(peak.host, residentMiB(shell.proc.pid));
    for (const pid of processTree(shell.proc.pid)) peak.page = Math.max(peak.page, residentMiB(pid));
  }, 25);
  const started = Date.now();
  const r = await page.evaluate(async (p) => {
    try {
      const bytes = await window.__VELORANE_HOST__.invoke('plugin:fs|read_file', { path: p });
      return { ok: true, length: bytes.length };
    } catch (e) {
      return { ok: false, error: String(e) };
    }
  }, file).catch((e) => ({ ok: false, error: String(e) }));
  clearInterval(poll);
  const answer = r.ok ? `${r.length} bytes` : r.error.replace(file, '<file>');
  console.log(`${String(mib).padStart(4)} ${String(Date.now() - started).padStart(7)} ${peak.host.toFixed(0).padStart(17)} ${peak.page.toFixed(0).padStart(17)}   ${crashed ? 'PAGE CRASHED' : answer}`);
  rmSync(file);
  if (crashed) break;
}
shell.proc.kill();
