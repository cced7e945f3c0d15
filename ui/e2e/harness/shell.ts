import { spawn, execFile, type ChildProcess } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, existsSync, chmodSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { DEFAULT_SHELL_BINARY } from './paths';
import { promisify } from 'node:util';
import { chromium, type Browser, type Page } from 'playwright-core';
import { ARTIFACTS_DIR, artifactPath, bindToCurrentTest, type Screenshotable } from './artifacts';
import { INTERFACE_SHOWN } from './browser';
import { installCheckVisibilityPolyfill } from './cdpPolyfill';
import { pageSpy, type PageSpy } from './pageSpy';
import {
  readDialogLog,
  TEST_SHELL_BINARY,
  writeDialogScript,
  type DialogLogRecord,
  type DialogScript,
} from './shellDialogs';

export { useFailureScreenshots, ARTIFACTS_DIR } from './artifacts';
export type { PageSpy } from './pageSpy';
export type { DialogLogRecord, DialogScript } from './shellDialogs';

const run = promisify(execFile);

export const SHELL_BINARY = process.env.VELORANE_BINARY ?? DEFAULT_SHELL_BINARY;

export interface ShellLaunchOptions {
  /**
   * Executable to start; default $VELORANE_BINARY (build/velorane of the repository), or the
   * test build velorane-testshell beside it ($VELORANE_TESTSHELL) when `dialogs` is given.
   */
  binary?: string;
  /**
   * Script the native dialogs (test build only): answers per kind, in order. Every
   * dialog is logged and readable through `dialogLog()`. `{}` = dismiss them all.
   */
  dialogs?: DialogScript;
  /** Extra environment for the program (merged over the harness's own). */
  env?: Record<string, string>;
  /**
   * A HOME folder from an earlier session (its `home`), to start again on the same
   * profile and data; it is then not deleted on close. Default: a fresh temp folder.
   */
  home?: string;
  /** Wait for this selector in the page; default: a screen shown, or the store-unavailable message. null: don't wait. */
  waitFor?: string | null;
}

export interface ShellApp extends Screenshotable {
  page: Page;
  browser: Browser;
  process: ChildProcess;
  /** The isolated HOME (XDG_* folders are inside it). */
  home: string;
  /** Records showMessage texts and makes bridge members fail (see pageSpy.ts). */
  spy: PageSpy;
  /** Dialogs shown so far (only with `dialogs`; empty otherwise). */
  dialogLog(): DialogLogRecord[];
  /** Resolves with the first logged dialog of `kind` that passes `match`. */
  waitForDialog(
    kind: DialogLogRecord['kind'],
    match?: (record: DialogLogRecord) => boolean,
    timeoutMs?: number,
  ): Promise<DialogLogRecord>;
  /** Everything the program wrote to stdout/stderr so far. */
  output(): string;
  /** Resolves with the exit code once the process has ended (128 + n after signal n). */
  exitCode(): Promise<number>;
  /** Runs the polyfill again in every live context (after a reload, if in doubt). */
  refreshPolyfill(): Promise<void>;
  /** Reloads the page and waits for the interface again. */
  reload(): Promise<void>;
  close(): Promise<void>;
}

const SIGNALS: Record<string, number> = { SIGHUP: 1, SIGINT: 2, SIGKILL: 9, SIGSEGV: 11, SIGTERM: 15, SIGABRT: 6 };

async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function waitForDebugger(port: number, child: ChildProcess, output: () => string, timeoutMs = 30_000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (child.exitCode !== null || child.signalCode !== null) {
      throw new Error(`the shell ended before its debugging port opened:\n${output()}`);
    }
    try {
      const res = await fetch(`http://127.0.0.1:${port}/json/version`);
      if (res.ok) return;
    } catch (error) {
      // not listening yet
      void error;
    }
    if (Date.now() > deadline) throw new Error(`no debugging port on ${port} after ${timeoutMs} ms:\n${output()}`);
    await sleep(100);
  }
}

async function findAppPage(browser: Browser, timeoutMs = 20_000): Promise<Page> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    for (const context of browser.contexts()) {
      const page = context.pages().find((p) => p.url().startsWith('velorane:'));
      if (page) return page;
    }
    if (Date.now() > deadline) {
      const urls = browser.contexts().flatMap((c) => c.pages().map((p) => p.url()));
      throw new Error(`no velorane:// page after ${timeoutMs} ms (pages: ${JSON.stringify(urls)})`);
    }
    await sleep(100);
  }
}

function isolatedEnv(home: string, port: number, extra: Record<string, string> = {}): NodeJS.ProcessEnv {
  const xdg = {
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_DATA_HOME: path.join(home, '.local/share'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
    XDG_STATE_HOME: path.join(home, '.local/state'),
    XDG_RUNTIME_DIR: path.join(home, '.runtime'),
  };
  for (const dir of Object.values(xdg)) mkdirSync(dir, { recursive: true });
  chmodSync(xdg.XDG_RUNTIME_DIR, 0o700);
  const env: NodeJS.ProcessEnv = {
    PATH: process.env.PATH,
    DISPLAY: process.env.DISPLAY,
    XAUTHORITY: process.env.XAUTHORITY,
    LANG: process.env.LANG ?? 'C.UTF-8',
    HOME: home,
    ...xdg,
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
    // Under the virtual display there is no GPU; as root the engine needs its sandbox off.
    QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu',
    ...(process.getuid?.() === 0 ? { QTWEBENGINE_DISABLE_SANDBOX: '1' } : {}),
    ...extra,
  };
  for (const key of Object.keys(env)) if (env[key] === undefined) delete env[key];
  return env;
}

/**
 * Starts the real shell on the current X display (DISPLAY must be set; a window manager
 * such as openbox should run there for window-state checks), with its own HOME and
 * XDG folders, and drives its web view over the engine's debugging port. Called inside
 * a test, the session is screenshotted (page and whole display) if the test fails, and
 * closed when the test ends.
 */
export async function launchShell(options: ShellLaunchOptions = {}): Promise<ShellApp> {
  const binary = options.binary ?? (options.dialogs ? TEST_SHELL_BINARY : SHELL_BINARY);
  if (!existsSync(binary)) throw new Error(`shell binary not found: ${binary} (set VELORANE_BINARY)`);
  if (!process.env.DISPLAY) throw new Error('DISPLAY is not set: start Xvfb and openbox first');

  const ownHome = options.home === undefined;
  const home = options.home ?? mkdtempSync(path.join(tmpdir(), 'velorane-e2e-'));
  const port = await freePort();
  const scripted = options.dialogs ? writeDialogScript(home, options.dialogs) : undefined;
  const dialogLog = () => (scripted ? readDialogLog(scripted.logPath) : []);
  const chunks: string[] = [];
  const output = () => chunks.join('');
  const child = spawn(binary, [], {
    env: isolatedEnv(home, port, { ...scripted?.env, ...options.env }),
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  child.stdout?.on('data', (d: Buffer) => chunks.push(d.toString()));
  child.stderr?.on('data', (d: Buffer) => chunks.push(d.toString()));
  const exited = new Promise<number>((resolve) => {
    child.once('exit', (code, signal) => resolve(code ?? 128 + (signal ? SIGNALS[signal] ?? 0 : 0)));
  });

  let browser: Browser | undefined;
  let closed = false;
  const close = async () => {
    if (closed) return;
    closed = true;
    await browser?.close().catch((error: unknown) => console.error('leaving the debugging session:', error));
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 5_000);
      await exited;
      clearTimeout(timer);
    }
    if (ownHome) rmSync(home, { recursive: true, force: true });
  };

  try {
    await waitForDebugger(port, child, output);
    browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { noDefaults: true });
    const page = await findAppPage(browser);
    const polyfill = await installCheckVisibilityPolyfill(page);
    const waitFor = options.waitFor === undefined ? INTERFACE_SHOWN : options.waitFor;
    const waitForInterface = async () => {
      await page.waitForLoadState('load');
      await polyfill.refresh();
      if (waitFor) await page.waitForSelector(waitFor, { state: 'attached', timeout: 20_000 });
    };
    await waitForInterface();

    const connected = browser;
    const app: ShellApp = {
      page,
      browser: connected,
      process: child,
      home,
      spy: pageSpy(page),
      output,
      dialogLog,
      async waitForDialog(kind, match, timeoutMs = 5_000) {
        const deadline = Date.now() + timeoutMs;
        for (;;) {
          const found = dialogLog().find((r) => r.kind === kind && (!match || match(r)));
          if (found) return found;
          if (Date.now() > deadline) {
            throw new Error(`no ${kind} dialog within ${timeoutMs} ms; log: ${JSON.stringify(dialogLog())}`);
          }
          await sleep(50);
        }
      },
      exitCode: () => exited,
      refreshPolyfill: () => polyfill.refresh(),
      async reload() {
        await page.reload();
        await waitForInterface();
      },
      async screenshot(name: string, dir: string = ARTIFACTS_DIR) {
        const file = artifactPath(name, dir);
        await page.screenshot({ path: file });
        return file;
      },
      close,
    };
    // On failure, the whole display too: native message boxes are not in the page.
    app.failureScreenshot = async (name: string) => {
      const file = await app.screenshot(name).catch((error: unknown) => {
        console.error('page screenshot failed:', error);
        return artifactPath(name);
      });
      await run('import', ['-window', 'root', file.replace(/\.png$/, '--display.png')]).catch((error: unknown) =>
        console.error('display screenshot failed:', error),
      );
      return file;
    };
    bindToCurrentTest(app);
    return app;
  } catch (error) {
    await close();
    throw error;
  }
}

/** Whole-display screenshot (ImageMagick), e.g. to see native message boxes. */
export async function screenshotDisplay(name: string, dir: string = ARTIFACTS_DIR): Promise<string> {
  const file = artifactPath(name, dir);
  await run('import', ['-window', 'root', file]);
  return file;
}
