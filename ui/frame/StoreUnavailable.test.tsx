import { render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { BrivantoApp } from '../bridge/brivantoApp';
import { App } from './App';
import { STORE_UNAVAILABLE_STEPS, STORE_UNAVAILABLE_TITLE } from './StoreUnavailable';

// Stand-in screens showing a figure, as the real ones do with an empty store.
vi.mock('./screens', () => {
  const tabs = ['dashboard', 'config', 'personnel', 'contacts', 'products', 'shift', 'pos', 'credits', 'accounting', 'inventory'];
  const SCREENS: Record<string, unknown> = {};
  for (const tab of tabs) SCREENS[tab] = () => <section aria-label={`écran ${tab}`}>0 Ar</section>;
  return { SCREENS };
});
vi.mock('./overdueSlot', () => ({ OverdueDebtAlerts: () => null }));

// The engine as the page meets it when another process holds the store: it refuses the store,
// here at once for a plain connection and never answering the library's open.
function engineHoldingTheStoreElsewhere() {
  vi.spyOn(indexedDB, 'open').mockImplementation((_name: string, version?: number) => {
    const request = { onerror: null, onsuccess: null, onupgradeneeded: null, error: null } as unknown as IDBOpenDBRequest;
    if (version === undefined) {
      setTimeout(() => {
        Object.defineProperty(request, 'error', {
          value: new DOMException('Internal error opening backing store for indexedDB.open.', 'UnknownError'),
        });
        request.onerror?.call(request, { preventDefault() {} } as unknown as Event);
      }, 5);
    }
    return request;
  });
}

describe('a store that cannot be opened', () => {
  it('replaces the frame and its screens by the French message, with no figure; the title bar stays', async () => {
    window.brivantoApp = { platform: 'test', minimizeWindow: vi.fn(), toggleMaximizeWindow: vi.fn(), closeWindow: vi.fn() } as unknown as BrivantoApp;
    engineHoldingTheStoreElsewhere();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    render(<App />);
    const message = await screen.findByRole('alert');
    expect(message).toHaveTextContent(STORE_UNAVAILABLE_TITLE);
    for (const step of STORE_UNAVAILABLE_STEPS) expect(message).toHaveTextContent(step);
    expect(screen.queryByRole('region', { name: /écran/ })).toBeNull();
    expect(screen.queryByRole('navigation')).toBeNull();
    expect(document.body.textContent).not.toMatch(/\bAr\b|Error|backing store/);
    expect(screen.getByRole('button', { name: 'Fermer' })).toBeInTheDocument();
    delete window.brivantoApp;
  });
});
