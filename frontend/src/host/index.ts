// The front end's one way to the back end: call a command, listen to an event, know the window.
// The transport is chosen when first needed: the GTK window host's WebKit message handler or the
// Windows window host's WebView2 message channel when the page runs inside one, else the browser
// test host's HTTP transport.
import { invokeWithChannel } from './channel';
import { createHttpTransport } from './http_transport';
import type { Transport } from './transport';
import { createWebKitTransport, hasWebKitHost } from './webkit_transport';
import { createWebView2Transport, hasWebView2Host } from './webview2_transport';

let transport: Transport | null = null;

function current(): Transport {
  transport ??= hasWebKitHost()
    ? createWebKitTransport()
    : hasWebView2Host()
      ? createWebView2Transport()
      : createHttpTransport();
  return transport;
}

// For tests: use this transport from now on (null: choose again on the next call).
export function setTransportForTesting(next: Transport | null): void {
  transport = next;
}

// Calls a command. Rejects with the error value exactly as the back end gave it (normally the
// error text as a string).
export function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return current().invoke(command, args) as Promise<T>;
}

// Listens to one back-end event. Resolves, once the host has allowed this window to listen, to
// the function that stops listening.
export async function listen<T>(
  event: string,
  handler: (payload: T) => void,
): Promise<() => void> {
  const chosen = current();
  await chosen.invoke("plugin:event|listen", { event });
  const stop = chosen.subscribe((name, payload) => {
    if (name === event) handler(payload as T);
  });
  return () => {
    stop();
    void chosen.invoke("plugin:event|unlisten", { event }).catch(() => undefined);
  };
}

// Calls a command that reports progress over a channel handed over as the argument
// `channelArg`: every message reaches `onMessage`, in the host's order, before the call
// settles.
export function invokeWithProgress<T>(
  command: string,
  args: Record<string, unknown>,
  channelArg: string,
  onMessage: (message: unknown) => void,
): Promise<T> {
  return invokeWithChannel<T>(current(), command, args, channelArg, onMessage);
}

// The label of the window this page runs in: "main" or "hud".
export function windowLabel(): string {
  return current().windowLabel();
}

export type { Transport } from './transport';
