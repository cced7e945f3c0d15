import { afterEach, expect, it, vi } from 'vitest';
import { db } from '../db';
import { sharedReadsOf } from './sharedReads';

afterEach(() => {
  vi.useRealTimers();
});

it('keeps background loads waiting until the user has left the page alone for half a second', async () => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
  const reads = sharedReadsOf(db);
  vi.advanceTimersByTime(1_000);
  const quiet = vi.fn();
  void reads.answered().then(quiet);
  await vi.advanceTimersByTimeAsync(0);
  expect(quiet).toHaveBeenCalledTimes(1);

  window.dispatchEvent(new MouseEvent('click'));
  const afterClick = vi.fn();
  void reads.answered().then(afterClick);
  await vi.advanceTimersByTimeAsync(300);
  // Another input meanwhile starts the wait again.
  window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }));
  await vi.advanceTimersByTimeAsync(400);
  expect(afterClick).not.toHaveBeenCalled();
  await vi.advanceTimersByTimeAsync(150);
  expect(afterClick).toHaveBeenCalledTimes(1);
});
