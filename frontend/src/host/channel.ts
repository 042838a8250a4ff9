// A call's progress channel. The page hands the host a channel id as one of the call's
// arguments; the host numbers each message and sends it to this page alone as the event
// CHANNEL_EVENT, {id, index, message}, and marks the end with {id, index, end: true} before it
// answers. Messages reach `onMessage` in number order, every one before the call settles.
import type { Transport } from './transport';

export const CHANNEL_EVENT = "zintrel://channel";

interface ChannelPayload {
  id: number;
  index: number;
  message?: unknown;
  end?: boolean;
}

let lastChannelId = 0;

export async function invokeWithChannel<T>(
  transport: Transport,
  command: string,
  args: Record<string, unknown>,
  channelArg: string,
  onMessage: (message: unknown) => void,
): Promise<T> {
  lastChannelId += 1;
  const id = lastChannelId;
  const waiting = new Map<number, ChannelPayload>();
  let next = 0;
  let markEnded: () => void = () => undefined;
  const ended = new Promise<void>((resolve) => {
    markEnded = resolve;
  });

  const stop = transport.subscribe((event, payload) => {
    const item = payload as ChannelPayload | null;
    if (event !== CHANNEL_EVENT || item?.id !== id) return;
    waiting.set(item.index, item);
    for (let ready = waiting.get(next); ready; ready = waiting.get(next)) {
      waiting.delete(next);
      next += 1;
      if (ready.end) {
        markEnded();
        return;
      }
      onMessage(ready.message);
    }
  });
  try {
    // Messages sent before the page listens would be lost.
    await transport.ready?.();
    const value = (await transport.invoke(command, { ...args, [channelArg]: id })) as T;
    await ended;
    return value;
  } finally {
    // After a failure, whatever is still on its way is dropped: nothing follows the answer.
    stop();
  }
}
