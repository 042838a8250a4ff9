import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import type { GameEntry } from '../../api/game_sessions';
import { setTransportForTesting } from '../../host';
import { en } from '../../i18n/en';
import { render, settle, type Rendered } from '../../lib/test_support';
import { GameSessionsPanel } from './GameSessionsPanel';

const FOO: GameEntry = { path: 'C:\\Games\\Foo.exe', name: 'Foo' };

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  setTransportForTesting(null);
});

/**
 * A back end that keeps the switch and the list, a dialog that answers `dialog`, and the event
 * stream the test sends on. `hold` names a command whose answer waits for `release`.
 */
function backEnd(initial: { enabled?: boolean; games?: GameEntry[]; dialog?: unknown; addError?: string } = {}) {
  const state = { enabled: initial.enabled ?? false, games: [...(initial.games ?? [])] };
  const calls: string[] = [];
  let deliver: ((name: string, payload: unknown) => void) | null = null;
  let held: (() => void) | null = null;
  const host = {
    calls,
    state,
    hold: null as string | null,
    release: () => held?.(),
    send: async (payload: unknown) => {
      await act(async () => deliver?.('game-session-changed', payload));
    },
  };
  setTransportForTesting({
    invoke: async (command, args) => {
      calls.push(command);
      if (command === host.hold) await new Promise<void>((resolve) => (held = resolve));
      switch (command) {
        case 'game_sessions_enabled':
          return state.enabled;
        case 'list_game_sessions':
          return [...state.games];
        case 'set_game_sessions_enabled':
          state.enabled = args.enabled as boolean;
          return null;
        case 'plugin:dialog|open':
          return initial.dialog ?? null;
        case 'add_game_session': {
          if (initial.addError) throw initial.addError;
          const entry = { path: args.path as string, name: 'Bar' };
          state.games.push(entry);
          return entry;
        }
        case 'remove_game_session':
          state.games = state.games.filter((game) => game.path !== args.path);
          return null;
        default:
          return null;
      }
    },
    subscribe: (handler) => {
      deliver = handler;
      return () => (deliver = null);
    },
    windowLabel: () => 'main',
  });
  return host;
}

async function show() {
  view = await render(<GameSessionsPanel s={en} />);
  await settle();
  return view.container;
}

const disclosure = (root: HTMLElement) => root.querySelector<HTMLButtonElement>('.game-sessions-disclosure')!;
const toggle = (root: HTMLElement) => root.querySelector<HTMLButtonElement>('[role="switch"]')!;
const addButton = (root: HTMLElement) =>
  [...root.querySelectorAll('button')].find((button) => button.textContent === '+ Add game (.exe)')!;
const chips = (root: HTMLElement) => [...root.querySelectorAll('.tool-status')].map((chip) => chip.textContent);
const rows = (root: HTMLElement) => [...root.querySelectorAll('.game-sessions-row strong')].map((row) => row.textContent);

async function click(button: HTMLElement) {
  await act(async () => button.click());
  await settle();
}

describe('the game sessions panel', () => {
  it('shows no games as a disabled count without a marker', async () => {
    backEnd();
    const root = await show();
    expect(disclosure(root).textContent).toBe('0 games registered');
    expect(disclosure(root).disabled).toBe(true);
    expect(disclosure(root).getAttribute('aria-expanded')).toBe('false');
    expect(toggle(root).getAttribute('aria-checked')).toBe('false');
    expect(addButton(root).disabled).toBe(false);
    expect(chips(root)).toEqual([]);
  });

  it('opens the list, removes a game, and keeps the list open for the next one added', async () => {
    const host = backEnd({ games: [FOO], dialog: 'C:\\Games\\Bar.exe' });
    const root = await show();
    expect(disclosure(root).textContent).toBe('1 games registered+');
    await click(disclosure(root));
    expect(disclosure(root).textContent).toBe('1 games registered\u2212');
    expect(rows(root)).toEqual(['Foo']);
    const remove = root.querySelector<HTMLButtonElement>('.game-sessions-remove')!;
    expect(remove.getAttribute('aria-label')).toBe('Clear: Foo');
    expect(root.querySelector('.game-sessions-path')!.getAttribute('title')).toBe(FOO.path);
    await click(remove);
    expect(rows(root)).toEqual([]);
    expect(disclosure(root).getAttribute('aria-expanded')).toBe('false');
    await click(addButton(root));
    expect(rows(root)).toEqual(['Bar']);
    expect(host.calls.filter((command) => command === 'add_game_session')).toHaveLength(1);
  });

  it('adds nothing when the dialog is cancelled or gives a list, and shows a refusal as it came', async () => {
    for (const dialog of [null, ['C:\\a.exe']]) {
      const host = backEnd({ dialog });
      const root = await show();
      await click(addButton(root));
      expect(host.calls).not.toContain('add_game_session');
      expect(chips(root)).toEqual([]);
      await view!.unmount();
      view = undefined;
    }
    backEnd({ games: [FOO], dialog: 'c:\\games\\foo.exe', addError: 'this game is already on the list' });
    const root = await show();
    await click(addButton(root));
    expect(chips(root)).toEqual(['this game is already on the list']);
    await click(disclosure(root));
    expect(rows(root)).toEqual(['Foo']);
  });

  it('sends one command for a double click on the switch and sets it only once confirmed', async () => {
    const host = backEnd();
    host.hold = 'set_game_sessions_enabled';
    const root = await show();
    await act(async () => {
      toggle(root).click();
      toggle(root).click();
    });
    expect(toggle(root).disabled).toBe(true);
    expect(toggle(root).getAttribute('aria-checked')).toBe('false');
    expect(root.querySelector('.game-sessions')!.getAttribute('aria-busy')).toBe('true');
    host.release();
    await settle();
    expect(host.calls.filter((command) => command === 'set_game_sessions_enabled')).toHaveLength(1);
    expect(toggle(root).getAttribute('aria-checked')).toBe('true');
    expect(host.state.enabled).toBe(true);
  });

  it('follows the session events', async () => {
    const host = backEnd();
    const root = await show();
    await host.send({ active: true, name: 'Foo', freed_bytes: 2 * 1024 ** 3 });
    expect(chips(root)).toEqual(['Boost active for Foo \u2014 2.00 GB of RAM handed back.']);
    await host.send({ active: true, name: 'Foo', freed_bytes: 0 });
    expect(chips(root)).toEqual(['Session active: Foo']);
    await host.send({ active: false, name: null, freed_bytes: 0 });
    expect(chips(root)).toEqual([]);
  });
});
