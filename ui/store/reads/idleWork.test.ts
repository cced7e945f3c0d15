import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// The engine's idle callbacks, run by hand: each offers `offeredMs` of idle time, and every visit
// of a row moves the page's clock on by 0.01 ms.
let clock = 0;
let waiting: Array<{ run: (deadline: IdleDeadline) => void; timeout: number | undefined }> = [];
const runIdle = (offeredMs: number, didTimeout = false) => {
  const [next, ...rest] = waiting;
  waiting = rest;
  next.run({ didTimeout, timeRemaining: () => offeredMs });
};

async function loadIdleWork() {
  vi.resetModules();
  vi.stubGlobal('requestIdleCallback', (run: (deadline: IdleDeadline) => void, options?: IdleRequestOptions) => {
    waiting.push({ run, timeout: options?.timeout });
    return waiting.length;
  });
  vi.stubGlobal('cancelIdleCallback', () => undefined);
  vi.spyOn(performance, 'now').mockImplementation(() => clock);
  return import('./idleWork');
}

beforeEach(() => {
  clock = 0;
  waiting = [];
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('idle work', () => {
  it('works no longer than a few milliseconds in a long idle period, so that an input waits little', async () => {
    const { walkWhenIdle } = await loadIdleWork();
    let visited = 0;
    walkWhenIdle(Array.from({ length: 100_000 }, (_, index) => index), () => {
      visited += 1;
      clock += 0.01;
    });
    runIdle(50);
    // Batches of 256 visits (2.56 ms) until 8 ms have passed: four, where 50 ms would take twenty.
    expect(visited).toBe(1_024);
  });

  it('keeps one request for all the pending works, taken in turn, and none once they are done', async () => {
    const { sliced, walkWhenIdle } = await loadIdleWork();
    const steps = [0, 0, 0];
    for (const index of [0, 1, 2]) {
      sliced(() => {
        steps[index] += 1;
        clock += 8;
        return steps[index] < 2;
      });
    }
    const stopped = vi.fn();
    walkWhenIdle([1, 2, 3], stopped)();
    expect(waiting).toHaveLength(1);
    // A busy page still gets its slice within a tenth of a second.
    expect(waiting[0].timeout).toBeLessThanOrEqual(100);
    runIdle(50);
    expect(steps).toEqual([1, 0, 0]);
    runIdle(50);
    runIdle(50);
    expect(steps).toEqual([1, 1, 1]);
    runIdle(50);
    runIdle(50);
    runIdle(50);
    expect(steps).toEqual([2, 2, 2]);
    expect(waiting).toHaveLength(0);
    expect(stopped).not.toHaveBeenCalled();
  });

  it('keeps a work of long steps out of the slices forced in while the user is at work on the page', async () => {
    const { sliced, walkWhenIdle } = await loadIdleWork();
    const { lastUserInput } = await import('./userInput');
    lastUserInput();
    let longSteps = 0;
    sliced(() => {
      longSteps += 1;
      clock += 50;
      return true;
    });
    runIdle(50);
    expect(longSteps).toBe(1);
    const visit = vi.fn();
    walkWhenIdle([1, 2, 3], visit);
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }));
    clock += 100;
    // The wait ran out while the user types: the short work runs, the long one waits.
    runIdle(0, true);
    expect(visit).toHaveBeenCalledTimes(3);
    expect(longSteps).toBe(1);
    // In a real idle moment, or once the user has stopped, it goes on.
    runIdle(50);
    expect(longSteps).toBe(2);
    clock += 600;
    runIdle(0, true);
    expect(longSteps).toBe(3);
  });
});
