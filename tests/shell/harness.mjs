// Starts the shell under the current X display and drives its page over the web
// engine's remote-debugging port. Each start gets its own HOME and XDG folders (so a
// fresh web view profile) unless a previous run's folders are handed in.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const uiRequire = createRequire(path.join(here, '../../ui/package.json'));
const { chromium } = uiRequire('playwright-core');

export const buildDir = process.env.VELORANE_BUILD_DIR || path.resolve(here, '../../build');
export const shellBinary = process.env.VELORANE_BINARY || path.join(buildDir, 'velorane');
export const testShellBinary = process.env.VELORANE_TESTSHELL || path.join(path.dirname(shellBinary), 'velorane-testshell');

const homes = [];
process.on('exit', () => {
  if (process.env.VELORANE_KEEP_TEST_HOMES) return;
  for (const home of homes) rmSync(home, { recursive: true, force: true });
});

export function freshHome() {
  const home = mkdtempSync(path.join(tmpdir(), 'velorane-test-'));
  homes.push(home);
  for (const d of ['config', 'data', 'cache', 'runtime']) mkdirSync(path.join(home, d), { recursive: true });
  return home;
}

export function homeEnv(home) {
  return {
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    XDG_RUNTIME_DIR: path.join(home, 'runtime'),
  };
}

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// The web engine's own switches for this machine; never set by the program itself.
function engineEnv() {
  const env = { QTWEBENGINE_CHROMIUM_FLAGS: `${process.env.QTWEBENGINE_CHROMIUM_FLAGS || ''} --disable-gpu`.trim() };
  if (process.getuid && process.getuid() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';
  return env;
}

// Starts a shell binary. Returns { proc, port, home, exited } where exited resolves to
// { code, signal, stderr } when the process ends.
export async function startShell({ binary = shellBinary, home = freshHome(), env = {}, debugPort = true, args = [], cwd } = {}) {
  const port = debugPort ? await freePort() : 0;
  const childEnv = { ...process.env, ...engineEnv(), ...homeEnv(home), ...env };
  if (debugPort) childEnv.QTWEBENGINE_REMOTE_DEBUGGING = `127.0.0.1:${port}`;
  for (const [k, v] of Object.entries(childEnv)) if (v === undefined) delete childEnv[k];
  const proc = spawn(binary, args, { env: childEnv, cwd, stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  proc.stderr.on('data', (d) => { stderr += d; });
  proc.stdout.on('data', () => {});
  const exited = new Promise((resolve) => {
    proc.on('exit', (code, signal) => resolve({ code, signal, stderr }));
  });
  return { proc, port, home, exited, stderr: () => stderr };
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Resident memory of one process, in MiB.
export function residentMiB(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]) / 1024;
}

export async function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`timed out: ${what}`)), ms); });
  try {
    return await Promise.race([promise, timeout]);
  } finally {
    clearTimeout(timer);
  }
}

// Connects over CDP once the start page has loaded and the host interface is present.
export async function connectPage(shell, { timeoutMs = 30000 } = {}) {
  const deadline = Date.now() + timeoutMs;
  let lastError;
  while (Date.now() < deadline) {
    if (shell.proc.exitCode !== null) throw new Error(`shell exited early (${shell.proc.exitCode}): ${shell.stderr()}`);
    try {
      const res = await fetch(`http://127.0.0.1:${shell.port}/json/list`);
      const targets = await res.json();
      if (targets.some((t) => t.type === 'page' && t.url.startsWith('velorane://localhost/'))) break;
    } catch (e) {
      lastError = e;
    }
    await sleep(100);
  }
  if (Date.now() >= deadline) throw new Error(`no page on the debugging port: ${lastError}`);
  // Qt 6.4's engine lacks some of the defaults playwright sets up on connect.
  const browser = await chromium.connectOverCDP(`http://127.0.0.1:${shell.port}`, { noDefaults: true });
  const page = browser.contexts()[0].pages()[0];
  await page.waitForFunction(() => document.readyState === 'complete' && !!window.__VELORANE_HOST__, null, {
    timeout: Math.max(1000, deadline - Date.now()),
  });
  return { browser, page };
}

// Runs invoke in the page and reports { ok, value } or { ok: false, error, errorType }.
export async function invoke(page, cmd, payload, headers) {
  return page.evaluate(
    async ([c, p, h, bytes]) => {
      try {
        const arg = bytes ? new Uint8Array(p) : p;
        const value = await window.__VELORANE_HOST__.invoke(c, arg, h);
        return { ok: true, value: value instanceof Uint8Array ? { bytes: Array.from(value) } : value };
      } catch (e) {
        return { ok: false, error: e, errorType: typeof e };
      }
    },
    [cmd, payload instanceof Uint8Array ? Array.from(payload) : payload, headers, payload instanceof Uint8Array],
  );
}

// Evaluates an expression in the host's own script world of the page (where the channel
// transport lives, out of the page's reach), as a script speaking the channel directly
// would. Returns the value, awaited.
export async function evaluateInHostWorld(page, expression) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const contexts = [];
    cdp.on('Runtime.executionContextCreated', (e) => contexts.push(e.context));
    await cdp.send('Runtime.enable');
    const world = contexts.find((c) => c.name === '' && !c.auxData?.isDefault && c.auxData?.type === 'isolated');
    if (!world) throw new Error('no host script world in the page');
    const r = await cdp.send('Runtime.evaluate', { expression, contextId: world.id, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception?.description || r.exceptionDetails.text);
    return r.result.value;
  } finally {
    await cdp.detach().catch(() => {});
  }
}

// Waits until `check` answers something truthy, and answers it; fails after `ms`.
export async function until(what, check, ms = 5000, stepMs = 50) {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(stepMs);
  }
}

// X11 facts of the shell's top-level windows (x11-utils): the ids of the windows of that title,
// and with `pids` only those of these processes (window ids are reused between runs).
export function findWindows(title, pids) {
  let tree;
  for (let attempt = 0; tree === undefined; attempt += 1) {
    try {
      tree = execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
    } catch (error) {
      // A window that went away while the tree was walked (another program ending): walk again.
      if (attempt >= 5 || !/Can't query window tree|BadWindow/.test(String(error.stderr))) throw error;
    }
  }
  const ids = tree
    .split('\n')
    .filter((l) => l.includes(`"${title}"`) && /\d+x\d+\+/.test(l))
    .map((l) => l.trim().split(/\s+/)[0]);
  if (pids === undefined) return ids;
  return ids.filter((id) => {
    try {
      const prop = execFileSync('xprop', ['-id', id, '_NET_WM_PID'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
      return pids.includes(Number(/= (\d+)/.exec(prop)?.[1]));
    } catch (error) {
      // A window that went away between the two calls is simply not ours.
      if (!/BadWindow/.test(String(error.stderr || error))) throw error;
      return false;
    }
  });
}

export function findWindow(title, pid) {
  return findWindows(title, pid === undefined ? undefined : [pid])[0] ?? null;
}

// The window that has the focus, as the window manager says.
export function activeWindow() {
  const active = execFileSync('xprop', ['-root', '_NET_ACTIVE_WINDOW'], { encoding: 'utf8' });
  return Number(/window id # (0x[0-9a-f]+)/.exec(active)?.[1]);
}

export function windowInfo(id) {
  const info = execFileSync('xwininfo', ['-id', id], { encoding: 'utf8' });
  const num = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
  return {
    x: num('Absolute upper-left X'),
    y: num('Absolute upper-left Y'),
    width: num('Width'),
    height: num('Height'),
    mapState: /Map State:\s+(\w+)/.exec(info)[1],
  };
}

export function windowProps(id) {
  return execFileSync('xprop', ['-id', id], { encoding: 'utf8' });
}

export function screenshot(id, file) {
  execFileSync('import', ['-window', id, file]);
}

export function writeJson(file, value) {
  writeFileSync(file, JSON.stringify(value));
}

// A tiny runner: named cases in order, a summary line, exit code 1 on any failure. `after`
// runs once the cases are done, before the exit (which would cut anything later short).
export async function runCases(suite, cases, { after } = {}) {
  let passed = 0;
  let failed = 0;
  for (const [name, fn] of cases) {
    const started = Date.now();
    try {
      await fn();
      passed += 1;
      console.log(`ok   ${name} (${Date.now() - started} ms)`);
    } catch (e) {
      failed += 1;
      console.log(`FAIL ${name}: ${e && e.stack ? e.stack : e}`);
    }
  }
  if (after) {
    try {
      await after();
    } catch (e) {
      failed += 1;
      console.log(`FAIL ending the suite: ${e && e.stack ? e.stack : e}`);
    }
  }
  console.log(`${suite}: ${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}
