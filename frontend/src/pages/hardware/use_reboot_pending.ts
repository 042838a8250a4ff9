// Whether Windows waits for a restart: asked on mount and whenever the window regains focus.
import { useCallback, useEffect, useState } from 'react';
import { rebootPending as askRebootPending } from '../../api/drivers';
import { useLatestRequest } from '../../lib/hooks/use_latest_request';

export interface RebootPendingState {
  rebootPending: boolean;
  setRebootPending: (pending: boolean) => void;
}

export function useRebootPending(): RebootPendingState {
  const [rebootPending, setPending] = useState(false);
  // Only the newest check may decide, whatever order the answers come back in; a value set
  // here outdates every check under way.
  const checks = useLatestRequest();
  const setRebootPending = useCallback(
    (pending: boolean) => {
      checks.drop();
      setPending(pending);
    },
    [checks],
  );

  useEffect(() => {
    const check = (onFailure: boolean | null) => {
      const current = checks.start();
      askRebootPending().then(
        (pending) => {
          if (current()) setPending(pending === true);
        },
        () => {
          if (current() && onFailure !== null) setPending(onFailure);
        },
      );
    };
    // A failed check on mount changes nothing; a failed check on focus hides the notice.
    check(null);
    const checkRebootPending = () => check(false);
    window.addEventListener('focus', checkRebootPending);
    return () => window.removeEventListener('focus', checkRebootPending);
  }, [checks]);

  return { rebootPending, setRebootPending };
}
