import { afterEach, describe, expect, it } from 'vitest';
import { invokeWithChannel } from './channel';
import { parseExactJson } from './exact_json';
import { invoke, setTransportForTesting } from './index';
import { createWebView2Transport, hasWebView2Host } from './webview2_transport';

interface PostedCall {
  id: number;
  command: string;
  args: Record<string, unknown>;
}

// A stand-in for the host's side of the web view's message channel: records what the page
// posts and hands `onCall` each call, read back as the host reads it; `send` delivers a message
// to the page as the web view does, as a task of its own.
function installHost(onCall: (call: PostedCall, send: (text: string) => void) => void = () => undefined) {
  const posted: unknown[] = [];
  const listeners: ((event: { data: unknown }) => void)[] = [];
  const send = (text: unknown) => {
    setTimeout(() => {
      for (const listener of listeners) listener({ data: text });
    });
  };
  window.chrome = {
    webview: {
      postMessage: (message: unknown) => {
        posted.push(message);
        onCall(parseExactJson(message as string) as PostedCall, send);
      },
      addEventListener: (_type, listener) => listeners.push(listener),
    },
  };
  return { posted, send };
}

const answer = (id: number, ok: boolean, value: string) => `{"id":${id},"ok":${ok},"value":${value}}`;

afterEach(() => {
  setTransportForTesting(null);
  delete window.chrome;
  delete window.__zintrelWindowLabel;
});

describe("webview2 transport", () => {
  it("is chosen only inside the web view", () => {
    expect(hasWebView2Host()).toBe(false);
    window.chrome = {};
    expect(hasWebView2Host()).toBe(false);
    installHost();
    expect(hasWebView2Host()).toBe(true);
  });

  it("is the host module's way to the back end inside the web view", async () => {
    setTransportForTesting(null);
    const { posted } = installHost((call, send) => send(answer(call.id, true, '"v1.14.3"')));
    await expect(invoke("plugin:app|version")).resolves.toBe("v1.14.3");
    expect(posted).toEqual(['{"id":1,"command":"plugin:app|version","args":{}}']);
  });

  it("posts each call as JSON text with its id and settles it with its own answer", async () => {
    const { posted } = installHost((call, send) => {
      if (call.command === "list_tweaks") send(answer(call.id, true, '[{"id":"a"}]'));
      else send(answer(call.id, false, JSON.stringify(`Command ${call.command} not allowed by ACL`)));
    });
    const transport = createWebView2Transport();
    const listed = transport.invoke("list_tweaks", { x: 1 });
    const refused = transport.invoke("plugin:window|maximize", {});
    await expect(listed).resolves.toEqual([{ id: "a" }]);
    await expect(refused).rejects.toBe("Command plugin:window|maximize not allowed by ACL");
    expect(posted).toEqual([
      '{"id":1,"command":"list_tweaks","args":{"x":1}}',
      '{"id":2,"command":"plugin:window|maximize","args":{}}',
    ]);
  });

  it("rejects with a failure's value unchanged, whatever its shape", async () => {
    installHost((call, send) => send(answer(call.id, false, '{"code":7}')));
    await expect(createWebView2Transport().invoke("other", {})).rejects.toEqual({ code: 7 });
  });

  it("matches answers to calls by id, in whatever order they come", async () => {
    const calls: PostedCall[] = [];
    const { send } = installHost((call) => calls.push(call));
    const transport = createWebView2Transport();
    const first = transport.invoke("system_stats", {});
    const second = transport.invoke("thermal_report", {});
    send(answer(calls[1].id, true, '"second"'));
    send(answer(calls[0].id, true, '"first"'));
    await expect(Promise.all([first, second])).resolves.toEqual(["first", "second"]);
  });

  it("drops an answer for no pending call and anything that is no message of the host", async () => {
    const calls: PostedCall[] = [];
    const { send } = installHost((call) => calls.push(call));
    const transport = createWebView2Transport();
    const settled: unknown[] = [];
    const call = transport.invoke("list_tweaks", {}).then(
      (value) => settled.push(["ok", value]),
      (error: unknown) => settled.push(["failed", error]),
    );
    for (const stray of [
      answer(calls[0].id + 1, false, '"not yours"'),
      '{"id":9007199254740993,"ok":false,"value":"beyond a number"}',
      `{"id":"${calls[0].id}","ok":false,"value":"a text id"}`,
      "not json",
      "[1]",
      { id: calls[0].id, ok: false, value: "not text" },
    ]) {
      send(stray);
    }
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(settled).toEqual([]);

    send(answer(calls[0].id, true, "1"));
    send(answer(calls[0].id, false, '"a second answer"'));
    await call;
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(settled).toEqual([["ok", 1]]);
  });

  it("carries integers beyond a number's exact range both ways as their digits", async () => {
    const { posted } = installHost((call, send) =>
      send(answer(call.id, true, '{"mask":18446744069414584320}')),
    );
    const transport = createWebView2Transport();
    await expect(transport.invoke("x3d_align", { pid: 7, mask: 9223372036854775808n })).resolves.toEqual({
      mask: 18446744069414584320n,
    });
    expect(posted[0]).toBe('{"id":1,"command":"x3d_align","args":{"pid":7,"mask":9223372036854775808}}');
  });

  it("delivers events in order until unsubscribed and reports the host's label", async () => {
    const { send } = installHost();
    window.__zintrelWindowLabel = "hud";
    const transport = createWebView2Transport();
    const seen: unknown[] = [];
    const stop = transport.subscribe((event, payload) => seen.push([event, payload]));
    send('{"event":"hud-compact","payload":true}');
    send('{"event":"zintrel://channel","payload":{"id":1,"index":0,"message":18446744073709551615}}');
    await new Promise((resolve) => setTimeout(resolve, 10));
    stop();
    send('{"event":"app-reopened","payload":null}');
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(seen).toEqual([
      ["hud-compact", true],
      ["zintrel://channel", { id: 1, index: 0, message: 18446744073709551615n }],
    ]);
    expect(transport.windowLabel()).toBe("hud");
  });

  it("hands every progress message on, in order, before the call settles", async () => {
    const progress = (channel: number, index: number, message: unknown) =>
      `{"event":"zintrel://channel","payload":${JSON.stringify({ id: channel, index, message })}}`;
    installHost((call, send) => {
      const channel = call.args.onEvent as number;
      send(progress(channel, 0, { event: "Started", data: { contentLength: 4 } }));
      send(progress(channel + 100, 0, "another channel's"));
      send(progress(channel, 1, { event: "Progress", data: { chunkLength: 4 } }));
      send(progress(channel, 2, { event: "Finished" }));
      send(`{"event":"zintrel://channel","payload":{"id":${channel},"index":3,"end":true}}`);
      send(answer(call.id, true, "null"));
    });
    const transport = createWebView2Transport();

    // The transport itself keeps the host's order: every message is out before the answer.
    const order: unknown[] = [];
    const stop = transport.subscribe((_event, payload) => order.push((payload as { index: number }).index));
    await transport.invoke("plugin:updater|download", { rid: 1, onEvent: 1 }).then(() => order.push("answer"));
    stop();
    expect(order).toEqual([0, 0, 1, 2, 3, "answer"]);

    const seen: unknown[] = [];
    const value = await invokeWithChannel(
      transport,
      "plugin:updater|download_and_install",
      { rid: 1 },
      "onEvent",
      (message) => seen.push(message),
    );
    expect(value).toBeNull();
    expect(seen).toEqual([
      { event: "Started", data: { contentLength: 4 } },
      { event: "Progress", data: { chunkLength: 4 } },
      { event: "Finished" },
    ]);
  });
});
