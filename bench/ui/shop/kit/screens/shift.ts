// The shift tab: the open shift and the last ten of 1,800 shifts.
import type { Shift } from '../../../../../ui/store';
import type { ScreenBench } from '../bench';
import { bare } from '../driver';
import { tabSwitches } from '../steps';

export const shiftBench: ScreenBench = {
  screen: 'Recette',
  tab: 'shift',
  tables: ['shifts'],
  async run({ tables }) {
    const shifts = tables.shifts as Array<Shift & { id: number }>;
    const { ms, result } = bare(() => ({ open: shifts.some((shift) => shift.status === 'OUVERT'), last: shifts.slice(-10).length }));
    const shows = () =>
      document.querySelectorAll('[data-testid="shift-row"]').length === result.last &&
      (document.body.textContent ?? '').includes(result.open ? 'Statut Actuel: OUVERT' : 'Statut Actuel: FERMÉ');
    return tabSwitches('Recette', 'shift', shows, ms);
  },
};
