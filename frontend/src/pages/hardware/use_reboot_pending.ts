// Whether Windows waits for a restart: asked on mount and whenever the window regains focus.
import { useCallback, useEffect, useRef, useState } from 'react';
import { rebootPending as askRebootPending } from '../../api/drivers';

export interface RebootPendingState {
  rebootPending: boolean;
  setRebootPending: (pending: boolean) => void;
}

export function useRebootPending(): RebootPendingState {
  const [rebootPending, setPending] = useState(false);
  // Only the newest check may decide, whatever order the answers come back in.
  const latest = useRef(0);
  const setRebootPending = useCallback((pending: boolean) => {
    latest.current += 1;
    setPending(pending);
  }, []);

  useEffect(() => {
    let active = true;
    const check = (onFailure: boolean | null) => {
      const ticket = ++latest.current;
      askRebootPending().then(
        (pending) => {
          if (active && ticket === latest.current) setPending(pending === true);
        },
        () => {
          if (active && ticket === latest.current && onFailure !== null) setPending(onFailure);
        },
      );
    };
    // A failed check on mount changes nothing; a failed check on focus hides the notice.
    check(null);
    const checkRebootPending = () => check(false);
    window.addEventListener('focus', checkRebootPending);
    return () => {
      active = false;
      window.removeEventListener('focus', checkRebootPending);
    };
  }, []);

  return { rebootPending, setRebootPending };
}
