// The automatic memory clean and the one-at-a-time guard that manual and automatic cleans
// share. The timer lives with the shell, so cleans go on whatever page is shown.
import { useEffect, useRef, useState } from 'react';
import { cleanRam, type RamCleanResult } from '../api/system';
import { fillPlaceholders, type UiTexts } from '../i18n';
import { errorMessage } from '../lib/errors';
import { replyGuard } from '../lib/hooks/reply_guard';
import type { RamAutoStatus } from './types';

export type { RamCleanResult };

export const ramAutoTickMs = 15_000;
const MINUTE_MS = 60_000;

// True exactly while a clean started here has not settled: one per page, across the memory
// card and the timer.
let ramCleanInFlight = false;

/**
 * Runs `clean_ram` unless one is already running, in which case it resolves to null at
 * once without calling the back end. Rejects with the back end's error text.
 */
export async function cleanRamOnce(): Promise<RamCleanResult | null> {
  if (ramCleanInFlight) return null;
  ramCleanInFlight = true;
  try {
    return await cleanRam();
  } finally {
    ramCleanInFlight = false;
  }
}

export interface RamAutoSchedule {
  minutes: number;
  dueAt: number | null;
}

export function ramAutoSchedule(minutes: number, now: number = Date.now()): RamAutoSchedule {
  return { minutes, dueAt: minutes > 0 ? now + minutes * MINUTE_MS : null };
}

/** "Off", or "Every 10 min" / "Every 3 h": the units are the same in every language. */
export function ramAutoLabel(minutes: number, s: UiTexts): string {
  if (minutes === 0) return s.ram.autoOff;
  const interval = minutes < 60 ? `${minutes} min` : `${minutes / 60} h`;
  return fillPlaceholders(s.ram.autoEvery, { interval });
}

/**
 * The automatic clean for `minutes` (0 = off). A change of the interval restarts the wait
 * and forgets the last outcome. Gives the status, or null while off.
 */
export function useRamAutoClean(minutes: number): RamAutoStatus | null {
  const [schedule, setSchedule] = useState(() => ramAutoSchedule(minutes));
  const [last, setLast] = useState<RamAutoStatus['last']>(null);
  const [lastError, setLastError] = useState<string | null>(null);
  // What the repeating check reads; always the schedule's due time.
  const dueRef = useRef<number | null>(schedule.dueAt);

  // A new interval resets during render (React's pattern for state derived from props), so
  // the new due time and the cleared outcome show together with the new interval.
  let current = schedule;
  if (schedule.minutes !== minutes) {
    current = ramAutoSchedule(minutes);
    setSchedule(current);
    setLast(null);
    setLastError(null);
  }

  useEffect(() => {
    dueRef.current = schedule.dueAt;
  }, [schedule]);

  useEffect(() => {
    if (minutes <= 0) return undefined;
    const guard = replyGuard();
    const timer = setInterval(() => {
      const due = dueRef.current;
      const now = Date.now();
      if (due === null || now < due) return;
      // The next due time counts from this check, and is set before the clean starts.
      const next: RamAutoSchedule = { minutes, dueAt: now + minutes * MINUTE_MS };
      dueRef.current = next.dueAt;
      setSchedule(next);
      guard.follow(
        cleanRamOnce(),
        (result) => {
          if (result) setLast({ at: Date.now(), freedBytes: result.freed_bytes });
          setLastError(null);
        },
        (error) => setLastError(errorMessage(error)),
      );
    }, ramAutoTickMs);
    return () => {
      guard.cancel();
      clearInterval(timer);
    };
  }, [minutes]);

  if (current.dueAt === null) return null;
  return { next: new Date(current.dueAt), last, lastError };
}
