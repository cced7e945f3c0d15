import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, onTestFinished, type TestContext } from 'vitest';

/** Screenshots of failed tests land here (ignored by git). */
export const ARTIFACTS_DIR = fileURLToPath(new URL('../artifacts', import.meta.url));

export interface Screenshotable {
  /** Writes `<dir>/<name>.png` and returns its path. */
  screenshot(name: string, dir?: string): Promise<string>;
  close(): Promise<void>;
  /** What to capture when a test fails; default: `screenshot`. */
  failureScreenshot?(name: string): Promise<string>;
}

export function artifactPath(name: string, dir: string = ARTIFACTS_DIR): string {
  mkdirSync(dir, { recursive: true });
  const safe = name.replace(/[^\p{L}\p{N}._-]+/gu, '_').slice(0, 120);
  return path.join(dir, safe.endsWith('.png') ? safe : `${safe}.png`);
}

function testLabel(ctx: Pick<TestContext, 'task'>): string {
  const names: string[] = [];
  let suite = ctx.task.suite;
  while (suite && suite.name) {
    names.unshift(suite.name);
    suite = suite.suite;
  }
  const file = path.basename(ctx.task.file?.name ?? 'e2e', '.e2e.ts');
  return [file, ...names, ctx.task.name].join('--');
}

async function captureFailure(ctx: Pick<TestContext, 'task'>, session: Screenshotable | undefined) {
  if (!session || ctx.task.result?.state !== 'fail') return;
  try {
    const name = `FAILED--${testLabel(ctx)}`;
    const file = await (session.failureScreenshot ? session.failureScreenshot(name) : session.screenshot(name));
    console.error(`failure screenshot: ${file}`);
  } catch (error) {
    console.error('failure screenshot could not be taken:', error);
  }
}

/**
 * For sessions shared by several tests (opened in beforeAll): registers an afterEach
 * that screenshots the session whenever the test just run has failed.
 */
export function useFailureScreenshots(getSession: () => Screenshotable | undefined): void {
  afterEach(async (ctx) => {
    await captureFailure(ctx, getSession());
  });
}

/**
 * A session opened inside a test is screenshotted if that test fails and closed when
 * it ends. Outside a test (beforeAll) the caller closes it and uses useFailureScreenshots.
 */
export function bindToCurrentTest(session: Screenshotable): void {
  try {
    onTestFinished(async (ctx) => {
      await captureFailure(ctx, session);
      await session.close();
    });
  } catch (error) {
    // Not inside a running test: the opener owns the session's lifetime.
    void error;
  }
}
