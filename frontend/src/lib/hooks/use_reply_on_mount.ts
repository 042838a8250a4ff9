// One read when the component mounts, for cards that show what the back end answers once.
import { useEffect, useEffectEvent } from 'react';
import { replyGuard } from './reply_guard';

/**
 * Makes `request` once per mount and hands on its reply, or its failure, unless the component
 * was unmounted meanwhile. Without `onFailure` (given the error) a failure changes nothing. The newest handlers
 * are the ones called.
 */
export function useReplyOnMount<T>(
  request: () => Promise<T>,
  onReply: (reply: T) => void,
  onFailure?: (error: unknown) => void,
): void {
  const ask = useEffectEvent(request);
  const answer = useEffectEvent(onReply);
  const fail = useEffectEvent((error: unknown) => onFailure?.(error));
  useEffect(() => {
    const guard = replyGuard();
    guard.follow(
      ask(),
      (reply) => answer(reply),
      (error) => fail(error),
    );
    return guard.cancel;
  }, []);
}
