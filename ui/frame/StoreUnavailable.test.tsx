import { render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { BrivantoApp } from '../bridge/brivantoApp';
import { fakeEngineOpen } from '../store/testing';
import { App } from './App';
import { STORE_UNAVAILABLE_STEPS, STORE_UNAVAILABLE_TITLE } from './StoreUnavailable';

vi.mock('./screens', () => import('./testScreens'));
vi.mock('./overdueSlot', () => ({ OverdueDebtAlerts: () => null }));

describe('a store that cannot be opened', () => {
  it('replaces the frame and its screens by the French message, with no figure; the title bar stays', async () => {
    window.brivantoApp = { platform: 'test', minimizeWindow: vi.fn(), toggleMaximizeWindow: vi.fn(), closeWindow: vi.fn() } as unknown as BrivantoApp;
    // Another process holds the store: the engine refuses it at once to a plain connection and
    // never answers the library's open.
    fakeEngineOpen('refused', 'unanswered');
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
