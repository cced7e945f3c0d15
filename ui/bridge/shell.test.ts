import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, removeFakeHost } from './fakeHost';
import { isDesktopShell, reloadAddress } from './shell';

afterEach(() => {
  removeFakeHost();
  vi.useRealTimers();
});

describe('shell', () => {
  it('is the shell exactly when the host page interface is present', () => {
    expect(isDesktopShell()).toBe(false);
    installFakeHost({});
    expect(isDesktopShell()).toBe(true);
  });

  it.each(['restored', 'reset'] as const)('reloads at the own path with the marker %s', (marker) => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(1717140000123);
    history.replaceState(null, '', '/index.html?restored=1#tab');
    expect(reloadAddress(marker)).toBe(`/index.html?${marker}=1717140000123`);
  });
});
