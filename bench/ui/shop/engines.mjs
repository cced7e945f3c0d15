// The two engines the shop benchmark runs in: the program's own (the shell's Qt web view, driven
// over its debugging port) and Debian's headless chromium serving the same built interface.
// Each session runs on a profile folder of its own, so a prepared five-year database can be copied
// in before the start.
import { spawn } from 'node:child_process';
import { mkdirSync, chmodSync, existsSync } from 'node:fs';
import { createServer as createNetServer } from 'node:net';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../common/serve.mjs';

const repository = fileURLToPath(new URL('../../../', import.meta.url));
const require = createRequire(path.join(repository, 'ui/package.json'));
const { chromium } = require('playwright-core');

export const SHELL_BINARY = process.env.VELORANE_BINARY ?? path.join(repository, 'build/velorane');
/** The same program with scripted answers to its native dialogs (the test build). */
export const TEST_SHELL_BINARY = process.env.VELORANE_TESTSHELL ?? path.join(path.dirname(SHELL_BINARY), 'velorane-testshell');
export const CHROMIUM = process.env.CHROMIUM ?? '/usr/bin/chromium';
export const DIST = path.join(repository, 'ui/dist');
// The page's origin holds its database: the headless engine serves the interface on one port.
const HEADLESS_PORT = Number(process.env.BENCH_HEADLESS_PORT ?? 47_611);
const VIEWPORT = { width: 1280, height: 820 };

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createNetServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/** The shell's folders under `home`, as the program derives them from HOME and XDG_*. */
function shellEnvironment(home, port) {
  const xdg = {
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_DATA_HOME: path.join(home, '.local/share'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
    XDG_STATE_HOME: path.join(home, '.local/state'),
    XDG_RUNTIME_DIR: path.join(home, '.runtime'),
  };
  for (const dir of Object.values(xdg)) mkdirSync(dir, { recursive: true });
  chmodSync(xdg.XDG_RUNTIME_DIR, 0o700);
  const env = {
    PATH: process.env.PATH,
    DISPLAY: process.env.DISPLAY,
    XAUTHORITY: process.env.XAUTHORITY,
    LANG: process.env.LANG ?? 'C.UTF-8',
    TZ: process.env.TZ,
    HOME: home,
    ...xdg,
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
    QTWEBENGINE_CHROMIUM_FLAGS: `${process.env.QTWEBENGINE_CHROMIUM_FLAGS ?? ''} --disable-gpu`.trim(),
    ...(process.getuid?.() === 0 ? { QTWEBENGINE_DISABLE_SANDBOX: '1' } : {}),
  };
  for (const key of Object.keys(env)) if (env[key] === undefined) delete env[key];
  return env;
}

async function waitForJson(url, child, output, timeoutMs = 60_000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (child.exitCode !== null || child.signalCode !== null) throw new Error(`the shell ended before its debugging port opened:\n${output()}`);
    try {
      const response = await fetch(url);
      if (response.ok) return response.json();
    } catch {
      // not listening yet
    }
    if (Date.now() > deadline) throw new Error(`no debugging port after ${timeoutMs} ms:\n${output()}`);
    await sleep(100);
  }
}

async function appPage(browser, timeoutMs = 60_000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    for (const context of browser.contexts()) {
      const page = context.pages().find((candidate) => candidate.url().startsWith('velorane:'));
      if (page) return page;
    }
    if (Date.now() > deadline) throw new Error('no velorane:// page');
    await sleep(100);
  }
}

/**
 * Starts the shell on `home` (its profile and database live there) and connects to its web view.
 * `startedAt` is the wall-clock moment the process was started.
 */
export async function startShell(home, { binary = SHELL_BINARY, env = {}, args = [] } = {}) {
  if (!existsSync(binary)) throw new Error(`shell binary not found: ${binary} (run scripts/build.sh)`);
  if (!process.env.DISPLAY) throw new Error('DISPLAY is not set');
  const port = await freePort();
  const chunks = [];
  const output = () => chunks.join('');
  const startedAt = Date.now();
  const child = spawn(binary, args, { env: { ...shellEnvironment(home, port), ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
  child.stdout.on('data', (data) => chunks.push(data.toString()));
  child.stderr.on('data', (data) => chunks.push(data.toString()));
  const exited = new Promise((resolve) => child.once('exit', resolve));
  let browser;
  /** Ends the process the way a power cut or a crash does: no close of any kind. */
  const kill = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
    await exited;
    await browser?.close().catch(() => undefined);
  };
  const close = async () => {
    await browser?.close().catch(() => undefined);
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 10_000);
      await exited;
      clearTimeout(timer);
    }
  };
  try {
    const version = await waitForJson(`http://127.0.0.1:${port}/json/version`, child, output);
    browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { noDefaults: true });
    const page = await appPage(browser);
    await page.waitForLoadState('load');
    return { name: 'shell', engine: `${version.Browser} (${version['User-Agent']})`, page, startedAt, pid: child.pid, output, close, kill, exited };
  } catch (error) {
    await close();
    throw error;
  }
}

/** Starts headless chromium on the profile folder `profile`, serving the built interface. */
export async function startHeadless(profile) {
  const server = await startServer(DIST, HEADLESS_PORT);
  let context;
  const close = async () => {
    await context?.close().catch(() => undefined);
    await server.close();
  };
  try {
    const startedAt = Date.now();
    context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM,
      headless: true,
      viewport: VIEWPORT,
      args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
    });
    // No network here: the stylesheet's web fonts fail at once instead of waiting.
    await context.route(/^https?:\/\/fonts\./, (route) => route.abort());
    const page = context.pages()[0] ?? (await context.newPage());
    await page.goto(`${server.url}index.html`);
    return { name: 'headless', engine: await page.evaluate(() => navigator.userAgent), page, startedAt, output: () => '', close };
  } catch (error) {
    await close();
    throw error;
  }
}
