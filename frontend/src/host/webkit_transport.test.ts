import { afterEach, describe, expect, it } from 'vitest';
import { createWebKitTransport, hasWebKitHost } from './webkit_transport';

// A stand-in for the host's message handler: answers each call, posted as JSON text, with the
// given envelope.
function installHost(answer: (message: { command: string; args: unknown }) => unknown) {
  const posted: unknown[] = [];
  window.webkit = {
    messageHandlers: {
      zintrel: {
        postMessage: async (message: unknown) => {
          posted.push(message);
          return answer(JSON.parse(message as string) as { command: string; args: unknown });
        },
      },
    },
  };
  return posted;
}

afterEach(() => {
  delete window.webkit;
  delete window.__zintrelEvent;
  delete window.__zintrelWindowLabel;
});

describe("webkit transport", () => {
  it("is chosen only inside the window host", () => {
    expect(hasWebKitHost()).toBe(false);
    installHost(() => "");
    expect(hasWebKitHost()).toBe(true);
  });

  it("resolves with the value and rejects with the error value unchanged", async () => {
    const posted = installHost(({ command }) =>
      command === "list_tweaks"
        ? JSON.stringify({ ok: true, value: [{ id: "a" }] })
        : JSON.stringify({ ok: false, value: `Command ${command} not allowed by ACL` }),
    );
    const transport = createWebKitTransport();
    await expect(transport.invoke("list_tweaks", { x: 1 })).resolves.toEqual([{ id: "a" }]);
    await expect(transport.invoke("plugin:window|maximize", {})).rejects.toBe(
      "Command plugin:window|maximize not allowed by ACL",
    );
    expect(JSON.parse(posted[0] as string)).toEqual({ command: "list_tweaks", args: { x: 1 } });
  });

  it("carries integers beyond a number's exact range both ways as their digits", async () => {
    const posted = installHost(() => '{"ok":true,"value":{"mask":18446744069414584320}}');
    const transport = createWebKitTransport();
    await expect(transport.invoke("x3d_report", {})).resolves.toEqual({
      mask: 18446744069414584320n,
    });
    await transport.invoke("x3d_align", { pid: 7, mask: 9223372036854775808n });
    expect(posted[1]).toBe('{"command":"x3d_align","args":{"pid":7,"mask":9223372036854775808}}');
  });

  it("rejects a reply the host did not shape", async () => {
    installHost(() => undefined);
    await expect(createWebKitTransport().invoke("list_tweaks", {})).rejects.toBe(
      "the window host sent no answer",
    );
  });

  it("delivers events until unsubscribed and reports the host's label", () => {
    installHost(() => "");
    window.__zintrelWindowLabel = "hud";
    const transport = createWebKitTransport();
    const seen: unknown[] = [];
    const stop = transport.subscribe((event, payload) => seen.push([event, payload]));
    window.__zintrelEvent!({ event: "app-reopened", payload: null });
    stop();
    window.__zintrelEvent!({ event: "app-reopened", payload: null });
    expect(seen).toEqual([["app-reopened", null]]);
    expect(transport.windowLabel()).toBe("hud");
  });
});
