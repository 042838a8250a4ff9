// The browser test host's transport: calls are POSTed to the host's own origin, events arrive
// as Server-Sent Events. The page names its window through the `window` query parameter; the
// overlay page is "hud" and any other page "main" when it does not.
import { exactJsonText, parseExactJson } from './exact_json';
import type { EventHandler, Transport } from './transport';

export const INVOKE_PATH = "/__zintrel/invoke";
export const EVENTS_PATH = "/__zintrel/events";

// The host's answer to one call.
interface InvokeAnswer {
  ok: boolean;
  value: unknown;
}

export function labelFromLocation(location: Pick<Location, "search" | "pathname">): string {
  const named = new URLSearchParams(location.search).get("window");
  if (named) return named;
  return location.pathname.endsWith("/overlay.html") ? "hud" : "main";
}

export function createHttpTransport(
  label: string = labelFromLocation(window.location),
  fetchImpl: typeof fetch = (input, init) => fetch(input, init),
): Transport {
  const handlers = new Set<EventHandler>();
  let source: EventSource | null = null;
  let opened: Promise<void> = Promise.resolve();

  const openStream = () => {
    source = new EventSource(`${EVENTS_PATH}?window=${encodeURIComponent(label)}`);
    const stream = source;
    // The host subscribes the stream before it answers its request, so an open stream misses
    // nothing sent afterwards.
    opened = new Promise((resolve) => stream.addEventListener("open", () => resolve(), { once: true }));
    source.onmessage = (message: MessageEvent<string>) => {
      const { event, payload } = JSON.parse(message.data) as { event: string; payload: unknown };
      for (const handler of [...handlers]) handler(event, payload);
    };
  };

  return {
    async invoke(command, args) {
      const response = await fetchImpl(INVOKE_PATH, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: exactJsonText({ window: label, command, args }) as string,
      });
      if (!response.ok) throw `the test host answered HTTP ${response.status}`;
      const answer = parseExactJson(await response.text()) as InvokeAnswer;
      if (!answer.ok) throw answer.value;
      return answer.value;
    },
    subscribe(handler) {
      handlers.add(handler);
      if (!source) openStream();
      return () => {
        handlers.delete(handler);
        if (handlers.size === 0 && source) {
          source.close();
          source = null;
        }
      };
    },
    windowLabel: () => label,
    ready: () => opened,
  };
}
