import { act, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { db } from '../store';
import { App } from './App';
import { STORE_OPENING_LINE } from './StoreStillOpening';

vi.mock('./screens', () => import('./testScreens'));
vi.mock('./overdueSlot', () => ({ OverdueDebtAlerts: () => null }));

describe('a store still opening', () => {
  it('shows no screen and no figure, the line only after a moment; once open, the dashboard', async () => {
    let open!: () => void;
    vi.spyOn(db, 'open').mockReturnValue(new Promise((resolve) => (open = () => resolve(db))) as never);
    render(<App />);
    expect(screen.queryByText(STORE_OPENING_LINE)).toBeNull();

    expect(await screen.findByRole('status')).toHaveTextContent(STORE_OPENING_LINE);
    expect(screen.queryByRole('region', { name: /écran/ })).toBeNull();
    expect(screen.queryByRole('navigation')).toBeNull();
    expect(document.body.textContent).not.toMatch(/\bAr\b/);

    await act(async () => open());
    expect(await screen.findByRole('region', { name: 'écran dashboard' })).toBeInTheDocument();
    expect(screen.queryByText(STORE_OPENING_LINE)).toBeNull();
  });
});
