// The two ways the cards of this page call the back end: one read when mounted, and actions
// that must not run twice at once.
import { useEffect, useRef, useState } from 'react';
import { reportFailure } from '../errors';
import type { PushToast } from '../../shell/types';

/**
 * Makes `request` once per mount and hands on its reply, or its failure, unless the page was
 * left meanwhile. Without `onFailure` a failure changes nothing.
 */
export function useReplyOnMount<T>(request: () => Promise<T>, onReply: (reply: T) => void, onFailure?: () => void): void {
  useEffect(() => {
    let mounted = true;
    request().then(
      (reply) => {
        if (mounted) onReply(reply);
      },
      () => {
        if (mounted) onFailure?.();
      },
    );
    return () => {
      mounted = false;
    };
    // Once per mount: the request is a fixed call and the handlers are state setters of the calling card.
  }, []);
}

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
