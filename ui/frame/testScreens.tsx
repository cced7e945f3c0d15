// For tests only: stand-in screens for the frame's ten tabs, each showing a figure as the real
// ones do when they read nothing, so a test can tell whether the frame shows any screen at all.
import type { ReactElement } from 'react';
import { TAB_IDS } from '../store';

export const SCREENS: Record<string, () => ReactElement> = Object.fromEntries(
  TAB_IDS.map((tab) => [tab, () => <section aria-label={`écran ${tab}`}>0 Ar</section>]),
);
