import type { Page } from 'playwright-core';

// The host's page interface is frozen, so tests work one level up, in the page's main
// world: they wrap window.alert (what showMessage calls; the host's own alert, which
// sends "plugin:dialog|message", still runs) and can make members of the bridge object
// brivantoApp fail as a refused host command would: with the host's error text.
const SPY_SCRIPT = `(() => {
  if (window.__veloraneSpy && window.__veloraneSpy.alert === window.alert) return;
  const hostAlert = window.alert;
  const spy = { alerts: [], replaced: {} };
  spy.alert = function alert(message) {
    spy.alerts.push(arguments.length === 0 ? '' : String(message));
    return hostAlert.apply(this, arguments);
  };
  window.alert = spy.alert;
  window.__veloraneSpy = spy;
})()`;

type SpyWindow = {
  __veloraneSpy?: { alerts: string[]; replaced: Record<string, unknown> };
  brivantoApp?: Record<string, unknown>;
};

export interface PageSpy {
  /** (Re)installs the alert recorder; needed again after a reload. */
  install(): Promise<void>;
  /** Texts shown with showMessage (window.alert) since install. */
  alerts(): Promise<string[]>;
  waitForAlert(match?: string | RegExp, timeoutMs?: number): Promise<string>;
  /** Makes brivantoApp[member] reject with `error` (a text, like the host's refusals). */
  failBridgeMember(member: string, error: string): Promise<void>;
  /** Puts back the bridge members replaced by failBridgeMember. */
  restoreBridge(): Promise<void>;
}

export function pageSpy(page: Page): PageSpy {
  const spy: PageSpy = {
    install: async () => {
      await page.evaluate(SPY_SCRIPT);
    },
    alerts: async () => page.evaluate(() => (window as unknown as SpyWindow).__veloraneSpy?.alerts ?? []),
    waitForAlert: async (match, timeoutMs = 5_000) => {
      const deadline = Date.now() + timeoutMs;
      const test = (t: string) =>
        match === undefined ? true : typeof match === 'string' ? t.includes(match) : match.test(t);
      for (;;) {
        const found = (await spy.alerts()).find(test);
        if (found !== undefined) return found;
        if (Date.now() > deadline) {
          throw new Error(`no message box matching ${String(match ?? '(any)')}; got ${JSON.stringify(await spy.alerts())}`);
        }
        await new Promise((r) => setTimeout(r, 50));
      }
    },
    failBridgeMember: async (member, error) => {
      await spy.install();
      await page.evaluate(
        ([m, e]) => {
          const w = window as unknown as SpyWindow;
          const bridge = w.brivantoApp;
          if (!bridge || typeof bridge[m] !== 'function') throw new Error(`brivantoApp.${m} is not a function`);
          const replaced = w.__veloraneSpy!.replaced;
          if (!(m in replaced)) replaced[m] = bridge[m];
          bridge[m] = () => Promise.reject(e);
        },
        [member, error] as const,
      );
    },
    restoreBridge: async () => {
      await page.evaluate(() => {
        const w = window as unknown as SpyWindow;
        const replaced = w.__veloraneSpy?.replaced ?? {};
        for (const [m, fn] of Object.entries(replaced)) w.brivantoApp![m] = fn;
        if (w.__veloraneSpy) w.__veloraneSpy.replaced = {};
      });
    },
  };
  return spy;
}
