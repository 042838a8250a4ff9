import { afterEach, describe, expect, it, vi } from 'vitest';
import { createHttpTransport, labelFromLocation } from './http_transport';
import { invoke, listen, setTransportForTesting, windowLabel, type Transport } from './index';

function answer(body: unknown, status = 200): Response {
  return new Response(JSON.stringify(body), { status });
}

describe("the HTTP transport", () => {
  it("posts the call with the window label and passes the back end's error through unchanged", async () => {
    const fetchImpl = vi
      .fn<typeof fetch>()
      .mockResolvedValueOnce(answer({ ok: true, value: [1, 2] }))
      .mockResolvedValueOnce(answer({ ok: false, value: "Command apply_tweak not allowed by ACL" }))
      .mockResolvedValueOnce(answer({ ok: false, value: { code: 7 } }));
    const transport = createHttpTransport("hud", fetchImpl);

    await expect(transport.invoke("hud_snapshot", {})).resolves.toEqual([1, 2]);
    await expect(transport.invoke("apply_tweak", { id: "x" })).rejects.toBe(
      "Command apply_tweak not allowed by ACL",
    );
    await expect(transport.invoke("other", {})).rejects.toEqual({ code: 7 });
    const [path, init] = fetchImpl.mock.calls[1];
    expect(path).toBe("/__zintrel/invoke");
    expect(JSON.parse(init!.body as string)).toEqual({
      window: "hud",
      command: "apply_tweak",
      args: { id: "x" },
    });
  });

  it("carries integers beyond a number's exact range both ways as their digits", async () => {
    const fetchImpl = vi
      .fn<typeof fetch>()
      .mockResolvedValueOnce(new Response('{"ok":true,"value":[18446744073709551615,1]}'));
    const transport = createHttpTransport("main", fetchImpl);
    await expect(transport.invoke("x3d_align", { mask: 9223372036854775808n })).resolves.toEqual([
      18446744073709551615n,
      1,
    ]);
    expect(fetchImpl.mock.calls[0][1]!.body).toBe(
      '{"window":"main","command":"x3d_align","args":{"mask":9223372036854775808}}',
    );
  });

  it("takes the window from the query, else from the page", () => {
    expect(labelFromLocation({ search: "?window=hud&token=t", pathname: "/" })).toBe("hud");
    expect(labelFromLocation({ search: "", pathname: "/overlay.html" })).toBe("hud");
    expect(labelFromLocation({ search: "?token=t", pathname: "/index.html" })).toBe("main");
  });
});

describe("the host module", () => {
  afterEach(() => setTransportForTesting(null));

  it("asks the host before listening and stops delivering after unlisten", async () => {
    let deliver: (event: string, payload: unknown) => void = () => undefined;
    const calls: string[] = [];
    const transport: Transport = {
      invoke: async (command) => {
        calls.push(command);
        return null;
      },
      subscribe: (handler) => {
        deliver = handler;
        return () => {
          deliver = () => undefined;
        };
      },
      windowLabel: () => "main",
    };
    setTransportForTesting(transport);

    const seen: unknown[] = [];
    const unlisten = await listen<boolean>("hud-compact", (payload) => seen.push(payload));
    deliver("hud-compact", true);
    deliver("app-reopened", null);
    unlisten();
    deliver("hud-compact", false);

    expect(seen).toEqual([true]);
    expect(calls).toEqual(["plugin:event|listen", "plugin:event|unlisten"]);
    expect(windowLabel()).toBe("main");
  });

  it("rejects a listen the host refuses", async () => {
    setTransportForTesting({
      invoke: () => Promise.reject("Command plugin:event|listen not allowed by ACL"),
      subscribe: () => () => undefined,
      windowLabel: () => "other",
    });
    await expect(listen("x", () => undefined)).rejects.toBe(
      "Command plugin:event|listen not allowed by ACL",
    );
    await expect(invoke("list_tweaks")).rejects.toBe("Command plugin:event|listen not allowed by ACL");
  });
});
