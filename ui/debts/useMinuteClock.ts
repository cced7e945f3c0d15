import { useEffect, useState } from 'react';

const MINUTE_MS = 60_000;

/**
 * The time of display, taken again once a minute, so that due dates turn late and the day's total
 * moves to a new day while the screen stays open, without any record changing.
 */
export function useMinuteClock(): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(new Date()), MINUTE_MS);
    return () => window.clearInterval(timer);
  }, []);
  return now;
}
