// The late-reply guard of one effect run: a reply that settles after the run's cleanup (a newer
// run, or the unmount) is dropped, so an old answer never overwrites a newer one.

export interface ReplyGuard {
  /** Hands `request`'s reply or failure on, unless `cancel` came first. */
  follow<T>(request: Promise<T>, onReply: (reply: T) => void, onFailure?: (error: unknown) => void): void;
  /** The effect's cleanup: nothing settles through this guard any more. */
  cancel: () => void;
}

export function replyGuard(): ReplyGuard {
  let live = true;
  return {
    follow(request, onReply, onFailure) {
      request.then(
        (reply) => {
          if (live) onReply(reply);
        },
        (error: unknown) => {
          if (live) onFailure?.(error);
        },
      );
    },
    cancel: () => {
      live = false;
    },
  };
}
