// The request counter of a component whose newest request alone may decide: each start makes
// the earlier ones stale, and so do `drop` (a change that outdates every answer under way) and
// the unmount.
import { useEffect, useMemo, useRef } from 'react';

export interface LatestRequest {
  /** Starts a request; the check it returns holds until a newer start, a drop or the unmount. */
  start: () => () => boolean;
  drop: () => void;
}

export function useLatestRequest(): LatestRequest {
  const counter = useRef(0);
  useEffect(
    () => () => {
      counter.current += 1;
    },
    [],
  );
  return useMemo(
    () => ({
      start: () => {
        counter.current += 1;
        const mine = counter.current;
        return () => counter.current === mine;
      },
      drop: () => {
        counter.current += 1;
      },
    }),
    [],
  );
}
