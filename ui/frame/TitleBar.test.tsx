import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { BrivantoApp } from '../bridge/brivantoApp';
import { showMessage } from '../bridge/messages';
import { APP_TITLE } from '../store';
import { TitleBar, WINDOW_ACTION_FAILED_MESSAGE } from './TitleBar';

vi.mock('../bridge/messages', () => ({ showMessage: vi.fn(), askConfirmation: vi.fn() }));

function fakeBridge(): BrivantoApp {
  return {
    platform: 'test',
    minimizeWindow: vi.fn(async () => undefined),
    toggleMaximizeWindow: vi.fn(async () => true),
    closeWindow: vi.fn(async () => undefined),
    saveBackupFile: vi.fn(),
    openBackupFile: vi.fn(),
    resetAppData: vi.fn(),
  } as unknown as BrivantoApp;
}

const BUTTONS = [
  ['Minimiser', 'minimizeWindow', 'minimize'],
  ['Agrandir / Restaurer', 'toggleMaximizeWindow', 'maximize'],
  ['Fermer', 'closeWindow', 'close'],
] as const;

let bridge: BrivantoApp;
beforeEach(() => {
  bridge = fakeBridge();
  window.brivantoApp = bridge;
  vi.mocked(showMessage).mockClear();
});
afterEach(() => {
  cleanup();
  delete window.brivantoApp;
});

describe('TitleBar', () => {
  it('renders nothing without the bridge', () => {
    delete window.brivantoApp;
    const { container } = render(<TitleBar />);
    expect(container).toBeEmptyDOMElement();
  });

  it('shows the title in a drag region and the three window buttons in order', () => {
    render(<TitleBar />);
    const title = screen.getByText(APP_TITLE);
    expect(title).toHaveAttribute('data-velorane-drag-region');
    expect(title.parentElement).toHaveClass('pointer-events-none');
    expect(screen.getByTestId('title-bar-drag')).toHaveAttribute('data-velorane-drag-region', '');
    expect(screen.getAllByRole('button').map((b) => b.getAttribute('title'))).toEqual(BUTTONS.map(([t]) => t));
    for (const button of screen.getAllByRole('button')) {
      expect(button.closest('[data-velorane-drag-region]')).toBeNull();
    }
  });

  it.each(BUTTONS)('%s calls %s on click', async (title, member) => {
    const user = userEvent.setup();
    render(<TitleBar />);
    await user.click(screen.getByRole('button', { name: title }));
    expect(bridge[member]).toHaveBeenCalledTimes(1);
    expect(showMessage).not.toHaveBeenCalled();
  });

  it.each(BUTTONS)('%s swallows the press: no default action, no propagation, no action yet', (title, member) => {
    render(<TitleBar />);
    const outside = vi.fn();
    document.addEventListener('mousedown', outside);
    try {
      const button = screen.getByRole('button', { name: title });
      const notPrevented = fireEvent.mouseDown(button, { button: 0 });
      expect(notPrevented).toBe(false);
      expect(outside).not.toHaveBeenCalled();
      expect(bridge[member]).not.toHaveBeenCalled();
      expect(document.activeElement).not.toBe(button);
    } finally {
      document.removeEventListener('mousedown', outside);
    }
  });

  it.each(BUTTONS)('a refused %s logs the action and shows the window message', async (title, member, action) => {
    const user = userEvent.setup();
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.mocked(bridge[member]).mockRejectedValueOnce(`Command ${action} not allowed by ACL`);
    render(<TitleBar />);
    await user.click(screen.getByRole('button', { name: title }));
    await vi.waitFor(() => expect(showMessage).toHaveBeenCalledTimes(1));
    expect(showMessage).toHaveBeenCalledWith(WINDOW_ACTION_FAILED_MESSAGE);
    expect(WINDOW_ACTION_FAILED_MESSAGE).toMatch(/^Action de fenêtre impossible\. \S/);
    expect(consoleError).toHaveBeenCalledTimes(1);
    const line = consoleError.mock.calls[0].map(String).join(' ');
    expect(line).toContain(`« ${action} »`);
    expect(line).toContain(`Command ${action} not allowed by ACL`);

    // The user can try again.
    await user.click(screen.getByRole('button', { name: title }));
    expect(bridge[member]).toHaveBeenCalledTimes(2);
    expect(showMessage).toHaveBeenCalledTimes(1);
  });
});
