// Test helpers: render into a detached root under act(), and a scripted host transport
// that answers each command from a table.
import { act, type ReactNode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { setTransportForTesting, type Transport } from '../host';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface Rendered {
  container: HTMLElement;
  rerender: (node: ReactNode) => Promise<void>;
  unmount: () => Promise<void>;
}

export async function render(node: ReactNode): Promise<Rendered> {
  const container = document.createElement('div');
  document.body.appendChild(container);
  let root: Root | undefined;
  await act(async () => {
    root = createRoot(container);
    root.render(node);
  });
  return {
    container,
    rerender: async (next) => {
      await act(async () => root!.render(next));
    },
    unmount: async () => {
      await act(async () => root!.unmount());
      container.remove();
    },
  };
}

/** Lets pending promises and the renders they cause settle. */
export async function settle(): Promise<void> {
  await act(async () => {
    for (let i = 0; i < 5; i += 1) await Promise.resolve();
  });
}

/** A command's scripted answer: a value, or a function of the arguments that may throw. */
export type Answer = unknown | ((args: Record<string, unknown>) => unknown);

export interface ScriptedHost {
  calls: { command: string; args: Record<string, unknown> }[];
  answers: Map<string, Answer>;
}

/**
 * Routes every invoke to `answers`: a function answer is called (a thrown value becomes the
 * rejection, as the back end's error text would), any other value is the reply. A command
 * without an answer rejects with "Command <name> not found", as the host does.
 */
export function installScriptedHost(answers: Record<string, Answer>): ScriptedHost {
  const host: ScriptedHost = { calls: [], answers: new Map(Object.entries(answers)) };
  const transport: Transport = {
    invoke: async (command, args) => {
      host.calls.push({ command, args });
      if (!host.answers.has(command)) throw `Command ${command} not found`;
      const answer = host.answers.get(command);
      return typeof answer === 'function' ? (answer as (a: Record<string, unknown>) => unknown)(args) : answer;
    },
    subscribe: () => () => undefined,
    windowLabel: () => 'main',
  };
  setTransportForTesting(transport);
  return host;
}

export type EventHandler = (args: Record<string, unknown>) => unknown;

export interface EventHost {
  calls: [string, Record<string, unknown>][];
  /** Sends the event to every listener, inside act(). */
  emit: (event: string, payload: unknown) => Promise<void>;
}

/** A host that answers from `answers` (a missing one rejects as the host does) and can send events. */
export function installEventHost(answers: Record<string, EventHandler>): EventHost {
  const listeners = new Set<(event: string, payload: unknown) => void>();
  const calls: [string, Record<string, unknown>][] = [];
  const transport: Transport = {
    invoke: async (command, args) => {
      if (command.startsWith('plugin:event|')) return null;
      calls.push([command, args]);
      if (!(command in answers)) throw `Command ${command} not found`;
      return answers[command](args);
    },
    subscribe: (handler) => {
      listeners.add(handler);
      return () => listeners.delete(handler);
    },
    windowLabel: () => 'main',
  };
  setTransportForTesting(transport);
  return {
    calls,
    emit: (event, payload) => act(async () => listeners.forEach((listener) => listener(event, payload))),
  };
}
