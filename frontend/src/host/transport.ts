// How the host module reaches the back end. The GTK window host and the browser test host each
// carry calls and events their own way; the rest of the front end sees only `invoke`/`listen`.

export type EventHandler = (event: string, payload: unknown) => void;

export interface Transport {
  // Completes with the command's JSON value; rejects with the back end's error value unchanged.
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  // Delivers every event the back end sends to this page until the returned function is called.
  subscribe(handler: EventHandler): () => void;
  // The label of the window this page runs in ("main", "hud").
  windowLabel(): string;
  // Settles once events sent from now on reach this page's subscribers; a transport whose
  // events cannot be missed leaves it out.
  ready?(): Promise<void>;
}
