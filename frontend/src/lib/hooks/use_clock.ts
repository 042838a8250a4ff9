// The current time for components that show texts depending on it, refreshed on a period.
import { useEffect, useState } from 'react';

/**
 * The time in ms, taken at mount and again every `periodMs` by a repeating timer; the timer
 * is cleared on unmount and restarted when the period changes.
 */
export function useClock(periodMs: number): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), periodMs);
    return () => clearInterval(timer);
  }, [periodMs]);
  return now;
}
