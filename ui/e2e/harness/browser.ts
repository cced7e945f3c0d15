import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { ARTIFACTS_DIR, artifactPath, bindToCurrentTest, type Screenshotable } from './artifacts';
import { PageDialogs } from './dialogs';
import { serveDist, type StaticServer } from './staticServer';

export { useFailureScreenshots, ARTIFACTS_DIR } from './artifacts';
export { PageDialogs } from './dialogs';

export const CHROMIUM_PATH = process.env.VELORANE_CHROMIUM ?? '/usr/bin/chromium';
export const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

/** Requests that fail without network by design (the stylesheet's web fonts). */
/**
 * The interface is up once its store has opened and a screen is shown, or the message that stands
 * in for the screens when the store cannot be opened; the frame shows neither while it opens.
 */
export const INTERFACE_SHOWN = '[data-screen], [aria-labelledby="store-unavailable-title"]';

export const OFFLINE_NOISE = /^https:\/\/fonts\.(googleapis|gstatic)\.com\//;

export interface LaunchOptions {
  /** Default 1280 × 820, the main window's size. */
  viewport?: { width: number; height: number };
  /** Path (and query) opened under the served origin; default "/index.html". */
  path?: string;
  /** Wait for this selector after loading; default: a screen shown, or the store-unavailable message. */
  waitFor?: string | null;
  /** Runs in the page before its own scripts (e.g. to stub window members). */
  initScript?: string | (() => void);
  /** Show the browser (needs DISPLAY); default headless. */
  headed?: boolean;
}

export interface BrowserApp extends Screenshotable {
  page: Page;
  browser: Browser;
  context: BrowserContext;
  baseUrl: string;
  dialogs: PageDialogs;
  /** Console errors ("error: …", the web-font request excepted) and uncaught page errors ("pageerror: …"). */
  errors: string[];
  close(): Promise<void>;
}

// One browser and one server per test file, started on first use and ended with the
// test process (playwright kills the browsers it launched on exit); every session gets
// its own context, hence empty storage.
let shared: Promise<{ browser: Browser; server: StaticServer }> | undefined;

function sharedBrowser(): Promise<{ browser: Browser; server: StaticServer }> {
  if (!shared) {
    shared = (async () => {
      const server = await serveDist();
      try {
        const browser = await chromium.launch({ executablePath: CHROMIUM_PATH, headless: true, args: CHROMIUM_ARGS });
        browser.on('disconnected', () => {
          shared = undefined;
          void server.close();
        });
        return { browser, server };
      } catch (error) {
        await server.close();
        throw error;
      }
    })();
    shared.catch(() => {
      shared = undefined;
    });
  }
  return shared;
}

/**
 * Opens the built interface (ui/dist, built beforehand: `npx vite build`) in Debian's
 * chromium, served by a small HTTP server on a free port of 127.0.0.1, in a fresh browser
 * context, so IndexedDB and storage start empty. Called inside a test, the session is
 * screenshotted to e2e/artifacts/ if the test fails, and closed when the test ends.
 */
export async function launchApp(options: LaunchOptions = {}): Promise<BrowserApp> {
  const { browser, server } = options.headed
    ? await (async () => {
        const own = await serveDist();
        const headed = await chromium.launch({ executablePath: CHROMIUM_PATH, headless: false, args: CHROMIUM_ARGS });
        headed.on('disconnected', () => void own.close());
        return { browser: headed, server: own };
      })()
    : await sharedBrowser();
  const context = await browser.newContext({
    viewport: options.viewport ?? { width: 1280, height: 820 },
    locale: 'fr-FR',
  });
  let closed = false;
  const close = async () => {
    if (closed) return;
    closed = true;
    await context.close().catch((error: unknown) => console.error('closing the browser context:', error));
    if (options.headed) await browser.close();
  };
  try {
    // No network here: fail the web-font request at once instead of waiting on DNS.
    await context.route(OFFLINE_NOISE, (route) => route.abort('internetdisconnected'));
    if (options.initScript) await context.addInitScript(options.initScript);
    const page = await context.newPage();
    const dialogs = new PageDialogs(page);
    const errors: string[] = [];
    page.on('console', (msg) => {
      // Offline, the stylesheet's web-font request fails; that is expected.
      if (msg.type() === 'error' && !OFFLINE_NOISE.test(msg.location().url ?? '')) errors.push(`error: ${msg.text()}`);
    });
    page.on('pageerror', (error) => errors.push(`pageerror: ${error.message}`));

    const app: BrowserApp = {
      page,
      browser,
      context,
      baseUrl: server.baseUrl,
      dialogs,
      errors,
      async screenshot(name: string, dir: string = ARTIFACTS_DIR) {
        const file = artifactPath(name, dir);
        await page.screenshot({ path: file });
        return file;
      },
      close,
    };
    bindToCurrentTest(app);

    await page.goto(server.baseUrl + (options.path ?? '/index.html'));
    const waitFor = options.waitFor === undefined ? INTERFACE_SHOWN : options.waitFor;
    if (waitFor) await page.waitForSelector(waitFor, { state: 'attached', timeout: 15_000 });
    return app;
  } catch (error) {
    await close();
    throw error;
  }
}
