// Drives the real interface from inside its page: clicks, keystrokes and waits for what the screen
// shows, timed with the page's own clock, and the main thread's long tasks.

export const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Lets the page settle (pending renders, the tab animation) before the next timed step. */
export const settle = (ms = 400) => sleep(ms);

export function text(selector: string): string {
  return document.querySelector(selector)?.textContent ?? '';
}

export function byTestId(id: string): HTMLElement | null {
  return document.querySelector(`[data-testid="${id}"]`);
}

/**
 * The moment the page first shows what `shows` checks, style and layout included, after `act`;
 * in milliseconds from the action. Fails after `timeoutMs`.
 */
export async function timed(act: () => void, shows: () => boolean, what: string, timeoutMs = 120_000): Promise<number> {
  const { start, end } = await timedSpan(act, shows, what, timeoutMs);
  return end - start;
}

/** `timed`, as the page's clock at the action and at the moment the page first shows it. */
export function timedSpan(act: () => void, shows: () => boolean, what: string, timeoutMs = 120_000): Promise<{ start: number; end: number }> {
  return new Promise((resolve, reject) => {
    let start = 0;
    const check = () => {
      if (!shows()) return false;
      void document.body.offsetHeight;
      const end = performance.now();
      observer.disconnect();
      clearTimeout(timer);
      resolve({ start, end });
      return true;
    };
    const observer = new MutationObserver(() => void check());
    const timer = setTimeout(() => {
      observer.disconnect();
      reject(new Error(`${what} : état attendu non atteint en ${timeoutMs} ms`));
    }, timeoutMs);
    observer.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true });
    start = performance.now();
    act();
    check();
  });
}

/**
 * Runs `step` under the engine's sampling profiler when the profiling run asks for it
 * (profile.mjs sets `__benchProfile`); otherwise just runs it.
 */
export async function profiled<T>(name: string, step: () => Promise<T>): Promise<T> {
  if (!(window as { __benchProfile?: boolean }).__benchProfile) return step();
  const profiler = console as Console & { profile(name: string): void; profileEnd(name: string): void };
  profiler.profile(name);
  try {
    return await step();
  } finally {
    profiler.profileEnd(name);
  }
}

export function clickTab(tab: string): void {
  const button = document.querySelector<HTMLButtonElement>(`[data-tab="${tab}"]`);
  if (!button) throw new Error(`onglet ${tab} absent`);
  button.click();
}

export function button(label: string | RegExp): HTMLButtonElement {
  const found = [...document.querySelectorAll('button')].find((candidate) =>
    typeof label === 'string' ? candidate.textContent?.trim() === label : label.test(candidate.textContent ?? ''),
  );
  if (!found) throw new Error(`bouton ${String(label)} absent`);
  return found;
}

export function input(placeholder: string): HTMLInputElement {
  const found = document.querySelector<HTMLInputElement>(`input[placeholder="${placeholder}"]`);
  if (!found) throw new Error(`champ «${placeholder}» absent`);
  return found;
}

/** Sets a field's value the way a keystroke does, so React sees the change. */
export function typeInto(field: HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement, value: string): void {
  const prototype = field instanceof HTMLSelectElement ? HTMLSelectElement.prototype : field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(prototype, 'value')!.set!.call(field, value);
  field.dispatchEvent(new Event(field instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
}

/** Records the main thread's long tasks (over 50 ms) between `start` and `stop`. */
export class LongTasks {
  private readonly durations: number[] = [];
  private observer: PerformanceObserver | undefined;

  start(): void {
    this.durations.length = 0;
    this.observer = new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) this.durations.push(entry.duration);
    });
    this.observer.observe({ entryTypes: ['longtask'] });
  }

  /** The longest task seen, 0 when none went over 50 ms. */
  async stop(): Promise<number> {
    await sleep(100);
    this.observer?.disconnect();
    return Math.max(0, ...this.durations);
  }
}

export const median = (values: readonly number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

/** Times `pass` (a bare pass over arrays in memory) the median of `rounds` runs. */
export function bare<T>(pass: () => T, rounds = 5): { ms: number; result: T } {
  const times: number[] = [];
  let result!: T;
  for (let i = 0; i < rounds; i += 1) {
    const start = performance.now();
    result = pass();
    times.push(performance.now() - start);
  }
  return { ms: median(times), result };
}

/** The box that scrolls `element` up and down: the nearest one whose content outgrows it. */
export function scrollerOf(element: Element): HTMLElement {
  for (let box = element.parentElement; box; box = box.parentElement) {
    if (/(auto|scroll)/.test(getComputedStyle(box).overflowY) && box.scrollHeight > box.clientHeight + 1) return box;
  }
  return document.scrollingElement as HTMLElement;
}

/** Scrolls the box of `element` from top to bottom in `steps` frames, then back to the top. */
export async function scrollThrough(element: Element, steps = 60): Promise<void> {
  const scroller = scrollerOf(element);
  const end = scroller.scrollHeight - scroller.clientHeight;
  for (let i = 1; i <= steps; i += 1) {
    scroller.scrollTop = (end * i) / steps;
    await new Promise((resolve) => requestAnimationFrame(resolve));
  }
  scroller.scrollTop = 0;
  await sleep(100);
}

type WriteSpan = { start: number; end: number | undefined };

/**
 * The read-write transactions the page opened, as the runner's probe records them (installed
 * before the interface opens its database); none when the page was opened without it.
 */
export class WriteTransactions {
  private from = 0;

  private static get opened(): readonly WriteSpan[] {
    return (window as { __writeTransactions?: WriteSpan[] }).__writeTransactions ?? [];
  }

  /** Forgets the transactions opened so far. */
  mark(): void {
    this.from = WriteTransactions.opened.length;
  }

  /** When the first read-write transaction since `mark` was opened, if one was. */
  first(): number | undefined {
    return WriteTransactions.opened[this.from]?.start;
  }

  /** The read-write transactions since `mark`: opened and committed, from `origin`. */
  spans(origin: number): string {
    return WriteTransactions.opened.slice(this.from)
      .map(({ start, end }) => `${(start - origin).toFixed(0)}–${end === undefined ? '?' : (end - origin).toFixed(0)}`)
      .join(', ');
  }
}
