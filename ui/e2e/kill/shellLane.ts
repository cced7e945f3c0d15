// Sales posted in the real shell while it is killed: one lane is one profile, started again and
// again on the same HOME. At each start the posting page is evaluated in the program's own page
// and reports what the previous run left; then it posts until the kill.
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { readdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { launchShell, type ShellApp } from '../harness/shell';
import { KILL_MESSAGE_PREFIX } from './killMessages';

const KILL_PAGE_ENTRY = fileURLToPath(new URL('./shellKillPage.ts', import.meta.url));
const MESSAGE_TIMEOUT_MS = 30_000;

export interface Report {
  problems: string[];
  saleIds: number[];
  counts: Record<string, number>;
  durability: string;
  /** The store was empty at this start, so the page filled it with the shop again. */
  seeded: boolean;
}

const NO_STORE_FLUSH = '\0velorane-no-store-flush';

/**
 * The posting page as one script that defines `veloraneKill` when evaluated. `storeFlush`
 * false: the page's transactions commit without having the shell put the store on the disk
 * first, as before that flush existed (to measure what it costs).
 */
export async function buildShellKillPage({ storeFlush = true } = {}): Promise<string> {
  const out = await mkdtemp(path.join(tmpdir(), 'velorane-shell-kill-page-'));
  try {
    await build({
      configFile: false,
      logLevel: 'warn',
      plugins: storeFlush
        ? []
        : [
            {
              name: 'velorane-no-store-flush',
              enforce: 'pre',
              resolveId: (id: string) => (id.endsWith('/bridge/storeFlush') ? NO_STORE_FLUSH : undefined),
              load: (id: string) => (id === NO_STORE_FLUSH ? 'export const installStoreFlush = () => {};\n' : undefined),
            },
          ],
      define: { 'process.env.NODE_ENV': '"production"' },
      build: {
        outDir: out,
        emptyOutDir: true,
        target: 'chrome102',
        minify: false,
        lib: { entry: KILL_PAGE_ENTRY, formats: ['iife'], name: 'veloraneKill', fileName: () => 'kill-page.js' },
      },
    });
    return await readFile(path.join(out, 'kill-page.js'), 'utf8');
  } finally {
    await rm(out, { recursive: true, force: true });
  }
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function processState(pid: number): string | undefined {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2).split(' ')[0];
  } catch {
    return undefined;
  }
}

/** The process and every process it started, read from /proc. */
function processTree(root: number): number[] {
  const children = new Map<number, number[]>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // The process ended while being read.
    }
  }
  const tree: number[] = [];
  for (const pending = [root]; pending.length > 0; ) {
    const pid = pending.pop() as number;
    tree.push(pid);
    pending.push(...(children.get(pid) ?? []));
  }
  return tree;
}

/**
 * SIGKILL to the shell and every engine process it started at once, as a power cut would stop
 * them, then wait until none is left: no process of the old run may hold the profile when the
 * next one starts. `spareRoot`: the process started was a tracer, left to end by itself once
 * what it traces has gone (so that it writes its record whole).
 */
export async function killShell(app: ShellApp, spareRoot = false): Promise<void> {
  const tree = processTree(app.process.pid as number);
  for (const pid of spareRoot ? tree.slice(1) : tree) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // Already gone.
    }
  }
  await app.exitCode();
  for (let waited = 0; tree.some((pid) => (processState(pid) ?? 'Z') !== 'Z'); waited += 20) {
    if (waited > 10_000) throw new Error(`engine processes outlive SIGKILL: ${tree.join(' ')}`);
    await sleep(20);
  }
  await app.close();
}

/** One start of the shell with the posting page running in it. */
export class PostingShell {
  private messages: Record<string, unknown>[] = [];
  private waiting: (() => void)[] = [];

  private constructor(readonly app: ShellApp) {
    app.page.on('console', (message) => {
      const text = message.text();
      if (!text.startsWith(KILL_MESSAGE_PREFIX)) return;
      this.messages.push(JSON.parse(text.slice(KILL_MESSAGE_PREFIX.length)) as Record<string, unknown>);
      for (const wake of this.waiting.splice(0)) wake();
    });
  }

  /**
   * Starts the shell on `home` and the posting page in it; with `post` false the page only
   * reports. `binary`: another executable to start (one that runs the shell under a tracer).
   */
  static async start(home: string, page: string, lane: string, options: { post?: boolean; binary?: string } = {}): Promise<PostingShell> {
    const app = await launchShell({ home, binary: options.binary, env: { QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu --enable-logging --v=0' } });
    const shell = new PostingShell(app);
    try {
      await app.page.evaluate(page);
      await app.page.evaluate(
        ([name, post]) => (window as unknown as { veloraneKill: { start(lane: string, post: boolean): void } }).veloraneKill.start(name, post),
        [lane, options.post ?? true] as const,
      );
    } catch (error) {
      await app.close();
      throw error;
    }
    return shell;
  }

  /** Sale numbers reported posted so far. */
  posted(): number[] {
    return this.messages.filter((message) => message.kind === 'posted').map((message) => message.saleId as number);
  }

  problems(): string[] {
    return this.messages.filter((message) => message.kind === 'problem').map((message) => String(message.problem));
  }

  /** Resolves once `done` holds over the messages so far; a problem reported by the page fails it. */
  private async until<T>(what: string, done: () => T | undefined): Promise<T> {
    const deadline = Date.now() + MESSAGE_TIMEOUT_MS;
    for (;;) {
      const problems = this.problems();
      if (problems.length > 0) throw new Error(`the posting page failed: ${problems.join(' | ')}`);
      const value = done();
      if (value !== undefined) return value;
      if (Date.now() > deadline) throw new Error(`no ${what} within ${MESSAGE_TIMEOUT_MS} ms:\n${this.app.output().slice(-4000)}`);
      await new Promise<void>((resolve) => {
        this.waiting.push(resolve);
        setTimeout(resolve, 500);
      });
    }
  }

  report(): Promise<Report> {
    return this.until('report', () => this.messages.find((message) => message.kind === 'report') as Report | undefined);
  }

  untilPosted(count: number): Promise<number[]> {
    return this.until(`${count} posted sales`, () => (this.posted().length >= count ? this.posted() : undefined));
  }

  /** The engine's own lines about its IndexedDB store, from this start's output. */
  engineStoreLines(): string[] {
    return this.app
      .output()
      .split('\n')
      .filter((line) => /IndexedDB|LevelDB|Corruption/i.test(line));
  }

  kill(spareRoot = false): Promise<void> {
    return killShell(this.app, spareRoot);
  }
}

export const freshLaneHome = (lane: string) => mkdtemp(path.join(tmpdir(), `velorane-shell-kill-${lane}-`));
