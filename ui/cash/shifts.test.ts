import { beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation, showMessage } from '../bridge/messages';
import { db, ShiftStatus } from '../store';
import { resetSharedDatabase } from '../store/testing';
import { closeShift, findOpenShift, openShift, recentShifts } from './shifts';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));
const ask = vi.mocked(askConfirmation);

const DAY = new Date(2024, 4, 31, 8, 0);
const shift = (status: ShiftStatus, openBalance = 0) => ({ openDate: DAY, openBalance, status });

beforeEach(async () => {
  await resetSharedDatabase();
  ask.mockResolvedValue(true);
});

describe('findOpenShift', () => {
  it('answers nothing when every shift is closed', async () => {
    await db.shifts.add(shift(ShiftStatus.CLOSED));
    expect(await findOpenShift()).toBeUndefined();
  });

  it('answers the lowest open id, then the next one once that is closed', async () => {
    await db.shifts.bulkAdd([shift(ShiftStatus.CLOSED), shift(ShiftStatus.OPEN, 1), shift(ShiftStatus.OPEN, 2)]);
    const first = await findOpenShift();
    expect(first?.id).toBe(2);
    expect(await closeShift(first!)).toBe('closed');
    expect((await findOpenShift())?.id).toBe(3);
  });
});

describe('openShift', () => {
  it.each([
    ['', 0, '0 Ar'],
    ['1000.5', 1000.5, '1.001 Ar'],
    ['-250', -250, '-250 Ar'],
  ])('opens with the field «%s» as %s', async (field, stored, shown) => {
    expect(await openShift(field)).toBe('opened');
    expect(ask).toHaveBeenCalledWith(
      `Confirmer l'ouverture de la recette pour aujourd'hui avec un fond de caisse de ${shown} ?`,
    );
    const [record] = await db.shifts.toArray();
    expect(record).toMatchObject({ id: 1, openBalance: stored, status: ShiftStatus.OPEN });
    expect(record.openDate).toBeInstanceOf(Date);
    expect(record).not.toHaveProperty('closeDate');
  });

  it('writes nothing on No', async () => {
    ask.mockResolvedValue(false);
    expect(await openShift('500')).toBe('declined');
    expect(await db.shifts.count()).toBe(0);
  });

  it('opens a single shift when asked twice in quick succession', async () => {
    const outcomes = await Promise.all([openShift('100'), openShift('200')]);
    expect(outcomes.sort()).toEqual(['already-open', 'opened']);
    expect(await db.shifts.count()).toBe(1);
    expect(showMessage).toHaveBeenCalledWith("Une recette est déjà ouverte. Fermez-la avant d'en ouvrir une nouvelle.");
  });

  it('reports a failed write', async () => {
    vi.spyOn(db.shifts, 'add').mockRejectedValue(new Error('refus'));
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await openShift('100')).toBe('failed');
    expect(consoleError).toHaveBeenCalledTimes(1);
    expect(showMessage).toHaveBeenCalledWith("Impossible d'ouvrir la recette. Veuillez réessayer.");
  });
});

describe('closeShift', () => {
  it('closes with a zero closing balance after Yes, and nothing on No', async () => {
    const id = await db.shifts.add(shift(ShiftStatus.OPEN, 300));
    ask.mockResolvedValueOnce(false);
    expect(await closeShift({ ...shift(ShiftStatus.OPEN), id })).toBe('declined');
    expect((await db.shifts.get(id))?.status).toBe(ShiftStatus.OPEN);

    expect(await closeShift({ ...shift(ShiftStatus.OPEN), id })).toBe('closed');
    expect(ask).toHaveBeenLastCalledWith(
      'Êtes-vous sûr de vouloir fermer la recette actuelle ? Aucune vente ne sera possible après cette action sans nouvelle ouverture.',
    );
    const closed = await db.shifts.get(id);
    expect(closed).toMatchObject({ status: ShiftStatus.CLOSED, closeBalance: 0, openBalance: 300 });
    expect(closed?.closeDate).toBeInstanceOf(Date);

    // A second close of the same shift keeps its first closing moment.
    expect(await closeShift({ ...shift(ShiftStatus.OPEN), id })).toBe('not-open');
    expect((await db.shifts.get(id))?.closeDate).toEqual(closed?.closeDate);
  });
});

describe('recentShifts', () => {
  it('lists the ten highest ids, newest first', async () => {
    await db.shifts.bulkAdd(Array.from({ length: 12 }, () => shift(ShiftStatus.CLOSED)));
    expect((await recentShifts()).map((row) => row.id)).toEqual([12, 11, 10, 9, 8, 7, 6, 5, 4, 3]);
  });
});
