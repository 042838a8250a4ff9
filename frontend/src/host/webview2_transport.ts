// The Windows window host's transport, over the web view's message channel. Everything travels
// one way as JSON text (host/exact_json.ts), never as a value the web view converts, so integers
// beyond a number's exact range arrive as written:
//   page -> host  {"id": <number>, "command": <name>, "args": <object>}
//   host -> page  {"id": <number>, "ok": boolean, "value": <JSON>}   the answer to call `id`
//   host -> page  {"event": <name>, "payload": <JSON>}                an event, progress included
// The host sends a window's events and answers in the order it made them, and they are handed on
// in that order, so a call's progress messages come before its answer. The host tells the page
// its window label before any script runs; it never relies on the page's word for it.
import { exactJsonText, parseExactJson } from './exact_json';
import type { EventHandler, Transport } from './transport';

interface WebMessageEvent {
  data: unknown;
}

interface WebView2Channel {
  postMessage(message: unknown): void;
  addEventListener(type: "message", listener: (event: WebMessageEvent) => void): void;
}

declare global {
  interface Window {
    chrome?: { webview?: WebView2Channel };
  }
}

interface PendingCall {
  resolve: (value: unknown) => void;
  reject: (error: unknown) => void;
}

export function hasWebView2Host(): boolean {
  return window.chrome?.webview !== undefined;
}

// The message's members when it is a JSON object, else null.
function readMessage(data: unknown): Record<string, unknown> | null {
  if (typeof data !== "string") return null;
  try {
    const message = parseExactJson(data);
    return message !== null && typeof message === "object" && !Array.isArray(message)
      ? (message as Record<string, unknown>)
      : null;
  } catch {
    return null;
  }
}

export function createWebView2Transport(): Transport {
  const channel = window.chrome!.webview!;
  const listeners = new Set<EventHandler>();
  const pending = new Map<number, PendingCall>();
  let lastId = 0;

  channel.addEventListener("message", ({ data }) => {
    const message = readMessage(data);
    if (!message) return;
    if (typeof message.event === "string") {
      for (const listener of [...listeners]) listener(message.event, message.payload);
      return;
    }
    // An answer for no call of ours (answered already, or never made) is dropped.
    const call = typeof message.id === "number" ? pending.get(message.id) : undefined;
    if (!call) return;
    pending.delete(message.id as number);
    if (message.ok === true) {
      call.resolve(message.value);
    } else {
      call.reject(message.value);
    }
  });

  return {
    async invoke(command, args) {
      lastId += 1;
      const id = lastId;
      const text = exactJsonText({ id, command, args }) as string;
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject });
        channel.postMessage(text);
      });
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    windowLabel: () => window.__zintrelWindowLabel ?? "main",
  };
}
