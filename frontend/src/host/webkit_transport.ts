// The GTK window host's transport. A call is posted to the WebKit script message handler
// "zintrel" as JSON text (host/exact_json.ts), whose reply is the host's answer as JSON text: {"ok": boolean, "value": <JSON>}.
// Events arrive through the page's hook `__zintrelEvent`, which the host calls with
// {"event": <name>, "payload": <JSON>}. The host tells the page its window label before any
// script runs; it never relies on the page's word for it.
import { exactJsonText, parseExactJson } from './exact_json';
import type { EventHandler, Transport } from './transport';

interface WebKitMessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

interface HostEvent {
  event: string;
  payload: unknown;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { zintrel?: WebKitMessageHandler } };
    __zintrelWindowLabel?: string;
    __zintrelEvent?: (message: HostEvent) => void;
  }
}

export function hasWebKitHost(): boolean {
  return window.webkit?.messageHandlers?.zintrel !== undefined;
}

// Resolves or rejects with the host's answer; a reply the host did not shape is a failure.
export function settleReply(reply: unknown): unknown {
  if (typeof reply !== "string") throw "the window host sent no answer";
  const answer = parseExactJson(reply) as { ok: boolean; value: unknown };
  if (!answer.ok) throw answer.value;
  return answer.value;
}

export function createWebKitTransport(): Transport {
  const handler = window.webkit!.messageHandlers!.zintrel!;
  const listeners = new Set<EventHandler>();

  window.__zintrelEvent = ({ event, payload }) => {
    for (const listener of [...listeners]) listener(event, payload);
  };

  return {
    async invoke(command, args) {
      return settleReply(await handler.postMessage(exactJsonText({ command, args }) as string));
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    windowLabel: () => window.__zintrelWindowLabel ?? "main",
  };
}
