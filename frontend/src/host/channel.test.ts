import { describe, expect, it } from 'vitest';
import { CHANNEL_EVENT, invokeWithChannel } from './channel';
import type { EventHandler, Transport } from './transport';

// A transport whose answers and events the test sends by hand.
function manualTransport() {
  const handlers = new Set<EventHandler>();
  const calls: { command: string; args: Record<string, unknown> }[] = [];
  let settle: { resolve: (value: unknown) => void; reject: (error: unknown) => void } | null = null;
  const transport: Transport = {
    invoke: (command, args) => {
      calls.push({ command, args });
      return new Promise((resolve, reject) => {
        settle = { resolve, reject };
      });
    },
    subscribe: (handler) => {
      handlers.add(handler);
      return () => handlers.delete(handler);
    },
    windowLabel: () => 'main',
  };
  const send = (payload: unknown) => {
    for (const handler of [...handlers]) handler(CHANNEL_EVENT, payload);
  };
  return { transport, calls, send, handlers, answer: () => settle! };
}

const flush = async () => {
  for (let i = 0; i < 5; i += 1) await Promise.resolve();
};

describe('a call with a progress channel', () => {
  it('delivers the messages in the host\'s order, all before the answer', async () => {
    const host = manualTransport();
    const seen: unknown[] = [];
    let settled = false;
    const call = invokeWithChannel(host.transport, 'plugin:updater|download', { rid: 4 }, 'onEvent', (m) =>
      seen.push(m),
    ).then((value) => {
      settled = true;
      return value;
    });
    await flush();
    const id = host.calls[0].args.onEvent as number;
    expect(host.calls[0].args).toEqual({ rid: 4, onEvent: id });

    host.send({ id, index: 1, message: 'second' });
    host.send({ id: id + 1, index: 0, message: 'another call' });
    expect(seen).toEqual([]);
    host.send({ id, index: 0, message: 'first' });
    expect(seen).toEqual(['first', 'second']);

    // The answer overtook the last message and the end mark: it waits for both.
    host.answer().resolve(null);
    await flush();
    expect(settled).toBe(false);
    host.send({ id, index: 3, end: true });
    host.send({ id, index: 2, message: 'third' });
    await expect(call).resolves.toBeNull();
    expect(seen).toEqual(['first', 'second', 'third']);
    expect(host.handlers.size).toBe(0);
  });

  it('rejects at once on a failure and delivers nothing after it', async () => {
    const host = manualTransport();
    const seen: unknown[] = [];
    const call = invokeWithChannel(host.transport, 'plugin:updater|download', {}, 'onEvent', (m) => seen.push(m));
    await flush();
    const id = host.calls[0].args.onEvent as number;
    host.send({ id, index: 0, message: 'Started' });
    host.answer().reject('Download request failed with status: 404 Not Found');
    await expect(call).rejects.toBe('Download request failed with status: 404 Not Found');
    host.send({ id, index: 1, message: 'late' });
    expect(seen).toEqual(['Started']);
  });
});
