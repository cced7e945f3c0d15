import { useSyncExternalStore } from 'react';

// Once a restore or a reset has succeeded the interface is about to reload; until it does, no
// backup, restore or reset may start, or the reload would cut it off halfway.
let held = false;
const listeners = new Set<() => void>();

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Keeps every backup, restore and reset action from starting until the page reloads. */
export function holdUntilReload(): void {
  held = true;
  for (const listener of listeners) listener();
}

/** Whether a reload is on its way. */
export function useReloadHeld(): boolean {
  return useSyncExternalStore(subscribe, () => held);
}

/** Only tests call it: in the program the reload itself ends the hold. */
export function releaseReloadHold(): void {
  held = false;
  for (const listener of listeners) listener();
}
