import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MotionGlobalConfig } from 'motion/react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { db, storeOpeningOf, watchStoreOpening } from '../store';
import { App } from './App';
import { NAV_TABS, OVERDUE_RECHECK_INTERVAL_MS } from './navTabs';

// Stand-in screens with a field each, so that losing or keeping a screen's own state shows.
vi.mock('./screens', () => {
  const tabs = ['dashboard', 'config', 'personnel', 'contacts', 'products', 'shift', 'pos', 'credits', 'accounting', 'inventory'];
  const field = (tab: string) => <input aria-label={`champ ${tab}`} />;
  const SCREENS: Record<string, unknown> = {};
  for (const tab of tabs) SCREENS[tab] = () => <section aria-label={`écran ${tab}`}>{field(tab)}</section>;
  SCREENS.dashboard = ({ onNavigate }: { onNavigate: (tab: string) => void }) => (
    <section aria-label="écran dashboard">
      {field('dashboard')}
      <button type="button" onClick={() => onNavigate('nulle-part')}>
        onglet inconnu
      </button>
    </section>
  );
  return { SCREENS };
});

const overdueProps = vi.hoisted(() => [] as Array<{ refreshKey: number; panelSlot: HTMLElement | null }>);
vi.mock('./overdueSlot', () => ({
  OverdueDebtAlerts: (props: { refreshKey: number; panelSlot: HTMLElement | null }) => {
    overdueProps.push(props);
    return null;
  },
}));

const nav = () => screen.getByRole('navigation', { name: 'Navigation principale' });
const highlighted = () =>
  within(nav())
    .getAllByRole('button')
    .filter((b) => b.getAttribute('aria-current') === 'page')
    .map((b) => b.textContent);

// The frame's screens come once the store is open: every test here starts from an open store.
beforeAll(async () => {
  MotionGlobalConfig.skipAnimations = true;
  watchStoreOpening(db);
  await waitFor(() => expect(storeOpeningOf(db)).toBe('open'));
});
afterEach(cleanup);
afterAll(() => {
  MotionGlobalConfig.skipAnimations = false;
});
beforeEach(() => {
  overdueProps.length = 0;
  delete window.brivantoApp;
});

describe('App', () => {
  it('starts on the dashboard with exactly the ACCEUIL button highlighted, and no title bar outside the shell', () => {
    render(<App />);
    expect(screen.getByRole('region', { name: 'écran dashboard' })).toBeInTheDocument();
    expect(highlighted()).toEqual(['ACCEUIL']);
    expect(within(nav()).getAllByRole('button').map((b) => b.textContent)).toEqual(NAV_TABS.map((t) => t.label));
    expect(screen.queryByRole('button', { name: 'Minimiser' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Fermer' })).toBeNull();
  });

  it.each([
    ['Configuration', 'config', 'Configuration'],
    ['Vente Rapide Cosmétique', 'pos', 'Vente rapide'],
  ])('header button %s shows the %s screen and highlights %s', async (button, tab, navLabel) => {
    const user = userEvent.setup();
    render(<App />);
    await user.click(within(screen.getByRole('banner')).getByRole('button', { name: button }));
    expect(await screen.findByRole('region', { name: `écran ${tab}` })).toBeInTheDocument();
    expect(highlighted()).toEqual([navLabel]);
  });

  it('highlights exactly the chosen tab button', async () => {
    const user = userEvent.setup();
    render(<App />);
    for (const tab of NAV_TABS) {
      await user.click(within(nav()).getByRole('button', { name: tab.label }));
      expect(await screen.findByRole('region', { name: `écran ${tab.id}` })).toBeInTheDocument();
      expect(highlighted()).toEqual([tab.label]);
    }
  });

  it('keeps a typed field when the active tab is chosen again, and loses it when the screen is left', async () => {
    const user = userEvent.setup();
    render(<App />);
    const field = screen.getByLabelText('champ dashboard');
    await user.type(field, 'brouillon');

    await user.click(within(nav()).getByRole('button', { name: 'ACCEUIL' }));
    expect(screen.getByLabelText('champ dashboard')).toBe(field);
    expect(field).toHaveValue('brouillon');

    await user.click(within(nav()).getByRole('button', { name: 'Personnel' }));
    await screen.findByRole('region', { name: 'écran personnel' });
    await user.click(within(nav()).getByRole('button', { name: 'ACCEUIL' }));
    expect(await screen.findByLabelText('champ dashboard')).toHaveValue('');
  });

  it('shows the dashboard for a tab outside the ten, with no button highlighted', async () => {
    const user = userEvent.setup();
    render(<App />);
    await user.click(within(nav()).getByRole('button', { name: 'Dettes' }));
    await screen.findByRole('region', { name: 'écran credits' });
    await user.click(within(nav()).getByRole('button', { name: 'ACCEUIL' }));
    await user.click(await screen.findByRole('button', { name: 'onglet inconnu' }));
    expect(screen.getByRole('region', { name: 'écran dashboard' })).toBeInTheDocument();
    expect(highlighted()).toEqual([]);
  });
});

describe('App switching screens with the animations on', () => {
  beforeEach(() => {
    MotionGlobalConfig.skipAnimations = false;
  });
  afterEach(() => {
    MotionGlobalConfig.skipAnimations = true;
  });

  it.each([
    ['back to the screen that is leaving', ['Dettes', 'ACCEUIL', 'Dettes'], 'credits', 'Dettes'],
    ['two other tabs in a row', ['Dettes', 'Recette', 'Inventaire'], 'inventory', 'Inventaire'],
    ['away and back twice', ['Dettes', 'ACCEUIL', 'Dettes', 'ACCEUIL'], 'dashboard', 'ACCEUIL'],
  ])('shows the last chosen tab after clicks during an exit: %s', async (_, clicks, tab, label) => {
    render(<App />);
    const click = (name: string) => act(() => within(nav()).getByRole('button', { name }).click());
    await click(clicks[0]);
    await screen.findByRole('region', { name: 'écran credits' }, { timeout: 2_000 });
    for (const name of clicks.slice(1)) await click(name);
    expect(await screen.findByRole('region', { name: `écran ${tab}` }, { timeout: 2_000 })).toBeInTheDocument();
    await act(() => new Promise((resolve) => setTimeout(resolve, 600)));
    expect(screen.getAllByRole('region').map((region) => region.getAttribute('aria-label'))).toEqual([`écran ${tab}`]);
    expect(highlighted()).toEqual([label]);
  });
});

describe('App minute tick', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it('refreshes the date and the year within a minute of midnight, re-runs the overdue query, and keeps the screen', () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'setTimeout', 'clearTimeout', 'Date'] });
    vi.setSystemTime(new Date(2026, 11, 31, 23, 59, 30));
    const { unmount } = render(<App />);
    expect(screen.getByTestId('header-date')).toHaveTextContent('31 décembre 2026');
    expect(screen.getByTestId('footer-rights')).toHaveTextContent('2026');
    expect(overdueProps.at(-1)?.refreshKey).toBe(0);
    const field = screen.getByLabelText('champ dashboard') as HTMLInputElement;
    field.value = 'gardé';

    act(() => {
      vi.advanceTimersByTime(OVERDUE_RECHECK_INTERVAL_MS);
    });
    expect(screen.getByTestId('header-date')).toHaveTextContent('1 janvier 2027');
    expect(screen.getByTestId('footer-rights')).toHaveTextContent('2027');
    expect(overdueProps.at(-1)?.refreshKey).toBe(1);
    expect(overdueProps.at(-1)?.panelSlot).toBe(screen.getByTestId('panel-slot'));
    expect(screen.getByLabelText('champ dashboard')).toBe(field);
    expect(field.value).toBe('gardé');

    act(() => {
      vi.advanceTimersByTime(3 * OVERDUE_RECHECK_INTERVAL_MS);
    });
    expect(overdueProps.at(-1)?.refreshKey).toBe(4);

    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
