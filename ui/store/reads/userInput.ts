// When the user last did something to the page (a click, a key, a scroll of the wheel), for the
// background work that must give way to what the user is waiting for.
const USER_INPUTS = ['pointerdown', 'click', 'keydown', 'input', 'wheel'] as const;

/** How long after the user's last input background work holds back what it could do later. */
export const INPUT_QUIET_MS = 500;

let lastInput = -Infinity;
let listening = false;

/** The page's clock (performance.now) at the user's last input; -Infinity before any. */
export function lastUserInput(): number {
  if (!listening && typeof window !== 'undefined') {
    listening = true;
    const noted = () => void (lastInput = performance.now());
    for (const type of USER_INPUTS) window.addEventListener(type, noted, { capture: true, passive: true });
  }
  return lastInput;
}

/** Whether the user did something to the page within the last `INPUT_QUIET_MS`. */
export function userIsActive(): boolean {
  return performance.now() - lastUserInput() < INPUT_QUIET_MS;
}
