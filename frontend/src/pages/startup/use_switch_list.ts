// The state both lists of the startup page keep: the rows of the last good load, whether one
// has come in, the refresh in progress, the last load's failure and the row being switched.
// The list is never changed before the back end confirms: a switch reloads it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { errorMessage } from '../../lib/errors';
import type { PushToast } from '../../shell/types';

export interface SwitchListOptions<T> {
  /** Reads the list. */
  list: () => Promise<T[]>;
  /** The shortest time the refresh button shows its busy state, so a fast reply still reads as a rescan. */
  refreshMinMs: number;
  pushToast: PushToast;
}

export interface SwitchList<T> {
  rows: T[];
  loaded: boolean;
  refreshing: boolean;
  error: string | null;
  busyKey: string | null;
  refresh: () => Promise<void>;
  /** Marks `key` busy, runs the change, then reloads; failures become error notices. */
  change: (key: string, run: () => Promise<unknown>) => Promise<void>;
}

export function useSwitchList<T>({ list, refreshMinMs, pushToast }: SwitchListOptions<T>): SwitchList<T> {
  const [rows, setRows] = useState<T[]>([]);
  const [loaded, setLoaded] = useState(false);
  const [refreshing, setRefreshing] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [busyKey, setBusyKey] = useState<string | null>(null);
  const refreshTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  // A failure is kept for the error chip and passed on, so the caller can add its notice.
  const load = useCallback(
    () =>
      list().then(
        (reply) => {
          setError(null);
          setRows(reply);
          setLoaded(true);
        },
        (failure: unknown) => {
          setError(errorMessage(failure));
          throw failure;
        },
      ),
    [list],
  );

  useEffect(() => {
    load().catch((failure: unknown) => pushToast('error', errorMessage(failure)));
  }, [load, pushToast]);
  useEffect(() => () => clearTimeout(refreshTimer.current), []);

  const refresh = useCallback(async () => {
    setError(null);
    setRefreshing(true);
    const started = performance.now();
    try {
      await load();
    } catch (failure) {
      pushToast('error', errorMessage(failure));
    }
    const rest = refreshMinMs - (performance.now() - started);
    if (rest > 0) refreshTimer.current = setTimeout(() => setRefreshing(false), rest);
    else setRefreshing(false);
  }, [load, pushToast, refreshMinMs]);

  const change = useCallback(
    async (key: string, run: () => Promise<unknown>) => {
      setError(null);
      setBusyKey(key);
      try {
        await run();
        await load();
      } catch (failure) {
        pushToast('error', errorMessage(failure));
      } finally {
        setBusyKey(null);
      }
    },
    [load, pushToast],
  );

  return { rows, loaded, refreshing, error, busyKey, refresh, change };
}
