// An action that must not run twice at once, with its failure shown as a notice.
import { useRef, useState } from 'react';
import type { PushToast } from '../../shell/types';
import { reportFailure } from '../errors';

/**
 * `run` starts an action unless one is under way (refused by a flag set at once, before any
 * render), and shows a failure as an error notice with its text, unless the failure was shown
 * already (the shell's reload). `busy` is true meanwhile.
 */
export function useGuardedAction(pushToast: PushToast): {
  busy: boolean;
  run: (action: () => Promise<void>) => Promise<void>;
} {
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  async function run(action: () => Promise<void>) {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await action();
    } catch (error) {
      reportFailure(pushToast, error);
    } finally {
      running.current = false;
      setBusy(false);
    }
  }
  return { busy, run };
}
