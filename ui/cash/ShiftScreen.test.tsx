import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation } from '../bridge/messages';
import { db, formatDateTime, ShiftStatus } from '../store';
import { resetSharedDatabase } from '../store/testing';
import { ShiftScreen } from './ShiftScreen';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));
const ask = vi.mocked(askConfirmation);

beforeEach(async () => {
  await resetSharedDatabase();
  ask.mockResolvedValue(true);
});
afterEach(cleanup);

const OPENED = new Date(2024, 4, 31, 8, 15);
const rows = () => screen.queryAllByTestId('shift-row');

describe('ShiftScreen', () => {
  it('opens a shift with a fractional float, then closes it', async () => {
    const user = userEvent.setup();
    render(<ShiftScreen />);
    expect(screen.getByText('FERMÉ')).toBeInTheDocument();
    expect(screen.getByText('Aucun historique disponible')).toBeInTheDocument();
    const field = screen.getByPlaceholderText('0 Ar');
    expect(field).toHaveValue(0);

    await user.clear(field);
    await user.type(field, '1000.5');
    await user.click(screen.getByRole('button', { name: 'Ouvrir la Recette' }));
    await waitFor(() => expect(screen.getByText('OUVERT')).toBeInTheDocument());
    expect(screen.getByText('Fond de caisse initial:', { exact: false })).toHaveTextContent(
      'Fond de caisse initial: 1.001 Ar',
    );
    expect(rows()).toHaveLength(1);
    expect(rows()[0]).toHaveTextContent('En cours');
    expect((await db.shifts.get(1))?.openBalance).toBe(1000.5);

    await user.click(screen.getByRole('button', { name: 'Fermer la Recette' }));
    await waitFor(() => expect(screen.getByText('FERMÉ')).toBeInTheDocument());
    const closed = await db.shifts.get(1);
    expect(rows()[0]).toHaveTextContent(`Fermé le ${formatDateTime(closed?.closeDate)}`);
    expect(screen.getByPlaceholderText('0 Ar')).toHaveValue(0);
  });

  it('keeps the field on No', async () => {
    const user = userEvent.setup();
    ask.mockResolvedValue(false);
    render(<ShiftScreen />);
    const field = screen.getByPlaceholderText('0 Ar');
    await user.clear(field);
    await user.type(field, '-40');
    await user.click(screen.getByRole('button', { name: 'Ouvrir la Recette' }));
    expect(ask).toHaveBeenCalledTimes(1);
    expect(field).toHaveValue(-40);
    expect(await db.shifts.count()).toBe(0);
  });

  it('shows the lower of two open shifts, and the other once it is closed', async () => {
    const user = userEvent.setup();
    await db.shifts.bulkAdd([
      { openDate: OPENED, openBalance: 111, status: ShiftStatus.OPEN },
      { openDate: OPENED, openBalance: 222, status: ShiftStatus.OPEN },
    ]);
    render(<ShiftScreen />);
    await waitFor(() => expect(screen.getByText('111 Ar', { selector: 'strong' })).toBeInTheDocument());
    expect(screen.getByText(formatDateTime(OPENED), { selector: 'strong' })).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Fermer la Recette' }));
    await waitFor(() => expect(screen.getByText('222 Ar', { selector: 'strong' })).toBeInTheDocument());
    expect((await db.shifts.get(1))?.status).toBe(ShiftStatus.CLOSED);
  });

  it('lists the ten newest shifts, with "?" for a closed one without closing date', async () => {
    await db.shifts.bulkAdd(
      Array.from({ length: 12 }, (_, index) => ({ openDate: OPENED, openBalance: index + 1, status: ShiftStatus.CLOSED })),
    );
    render(<ShiftScreen />);
    await waitFor(() => expect(rows()).toHaveLength(10));
    expect(rows()[0]).toHaveTextContent('Fermé le ?');
    expect(rows()[0]).toHaveTextContent('12 Ar');
    expect(rows()[9]).toHaveTextContent('3 Ar');
  });
});
