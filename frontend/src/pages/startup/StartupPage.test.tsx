import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { en } from '../../i18n/en';
import { render, settle, installScriptedHost, type Answer, type Rendered } from '../../lib/test_support';
import { ScheduledTasksPanel } from './ScheduledTasksPanel';
import { StartupItemsPanel } from './StartupItemsPanel';
import { startupItem as item } from './test_fixtures';

/** A promise the test settles by hand, to look at the panel while a call is in flight. */
function deferred() {
  let resolve!: (value: unknown) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  vi.useRealTimers();
});

async function showStartup(answers: Record<string, Answer>) {
  const host = installScriptedHost(answers);
  const pushToast = vi.fn();
  view = await render(<StartupItemsPanel s={en} pushToast={pushToast} />);
  await settle();
  return { host, pushToast, root: view.container };
}

const rowTitles = (root: HTMLElement) => [...root.querySelectorAll('.switch-row h3')].map((h) => h.textContent);
const errorChip = (root: HTMLElement) => root.querySelector('[role="alert"]')?.textContent ?? null;
const switches = (root: HTMLElement) => [...root.querySelectorAll<HTMLButtonElement>('.toggle-switch')];
// A busy switch refuses presses but keeps its focus: it is marked, not disabled.
const refusing = (button: HTMLButtonElement) => button.getAttribute('aria-disabled') === 'true';
const listCalls = (host: { calls: { command: string }[] }, command: string) =>
  host.calls.filter((call) => call.command === command).length;

describe('the startup items panel', () => {
  it('hides orphaned items, counts them, and shows only what the reply holds', async () => {
    const { root } = await showStartup({
      list_startup_items: [
        item('Alpha', { enabled: false }),
        item('Gone', { orphaned: true }),
        item('Printer.lnk', { location: 'folder', scope: 'HKLM', requires_admin: true }),
      ],
    });
    expect(rowTitles(root)).toEqual(['Alpha', 'Printer']);
    expect(root.querySelector('.switch-list-count')?.textContent).toBe('Active: 1 / 2');
    expect(root.textContent).toContain('1 entries hidden: the program is no longer installed.');
    expect(root.querySelector('.tool-list-count')?.textContent).toBe('2 / 2');
    const printer = root.querySelectorAll('.switch-row')[1]!;
    expect(printer.textContent).toContain('Startup folder');
    expect(printer.textContent).toContain('All users');
    expect(printer.querySelector('.admin-badge')).not.toBeNull();
  });

  it('with only orphaned items shows the empty box and the note, without counter or search', async () => {
    const { root } = await showStartup({ list_startup_items: [item('Gone', { orphaned: true })] });
    expect(root.querySelector('.switch-list-empty')?.textContent).toBe(en.startupManager.empty);
    expect(root.textContent).toContain('1 entries hidden');
    expect(root.querySelector('.switch-list-count')).toBeNull();
    expect(root.querySelector('.list-search')).toBeNull();
  });

  it('shows a failed first load as an error chip and a notice; refresh retries', async () => {
    let fail = true;
    const { root, pushToast } = await showStartup({
      list_startup_items: () => {
        if (fail) throw 'registry unreachable';
        return [item('Alpha')];
      },
    });
    expect(errorChip(root)).toBe('registry unreachable');
    expect(pushToast).toHaveBeenCalledWith('error', 'registry unreachable');
    expect(root.querySelector('.list-search, .switch-list-empty, .switch-row')).toBeNull();

    fail = false;
    await act(async () => root.querySelector<HTMLButtonElement>('.switch-list-refresh')!.click());
    await settle();
    expect(errorChip(root)).toBeNull();
    expect(rowTitles(root)).toEqual(['Alpha']);
  });

  it('switches an item by its own place and shows the state read back', async () => {
    const state = { enabled: true };
    const pending = deferred();
    const { host, root } = await showStartup({
      list_startup_items: () => [
        item('Updater', { enabled: state.enabled }),
        item('Updater', { scope: 'HKLM', location: 'run32', requires_admin: true }),
      ],
      set_startup_enabled: async (args: Record<string, unknown>) => {
        await pending.promise;
        state.enabled = args.enabled as boolean;
        return null;
      },
    });
    await act(async () => switches(root)[0]!.click());
    expect(switches(root).map(refusing)).toEqual([true, false]);
    expect(switches(root)[0]!.getAttribute('aria-pressed')).toBe('true');
    expect(host.calls.at(-1)).toEqual({
      command: 'set_startup_enabled',
      args: { scope: 'HKCU', location: 'run', name: 'Updater', enabled: false },
    });

    pending.resolve(null);
    await settle();
    expect(listCalls(host, 'list_startup_items')).toBe(2);
    expect(switches(root).map((button) => [refusing(button), button.getAttribute('aria-pressed')])).toEqual([
      [false, 'false'],
      [false, 'true'],
    ]);
  });

  it.each([
    ['the change fails', 'elevation was cancelled or failed: declined', false, 1, null],
    ['the reload after it fails', 'registry unreachable', true, 2, 'registry unreachable'],
  ])('when %s the row keeps its state and the notice carries the text', async (_case, text, changeOk, lists, chip) => {
    let listed = 0;
    const { host, root, pushToast } = await showStartup({
      list_startup_items: () => {
        listed += 1;
        if (listed > 1) throw text;
        return [item('Alpha')];
      },
      set_startup_enabled: () => {
        if (!changeOk) throw text;
        return null;
      },
    });
    await act(async () => switches(root)[0]!.click());
    await settle();
    expect(pushToast.mock.calls).toEqual([['error', text]]);
    expect(listCalls(host, 'list_startup_items')).toBe(lists);
    expect(switches(root)[0]!.getAttribute('aria-pressed')).toBe('true');
    expect(refusing(switches(root)[0]!)).toBe(false);
    expect(errorChip(root)).toBe(chip);
  });

  it('keeps the refresh label up for its shortest time only when the reply is quicker', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
    const { root } = await showStartup({ list_startup_items: [item('Alpha')] });
    const button = root.querySelector<HTMLButtonElement>('.switch-list-refresh')!;
    await act(async () => button.click());
    await settle();
    expect([button.textContent, button.disabled]).toEqual(['Rescanning...', true]);
    await act(async () => vi.advanceTimersByTime(449));
    expect(button.textContent).toBe('Rescanning...');
    await act(async () => vi.advanceTimersByTime(1));
    expect([button.textContent, button.disabled]).toEqual(['Refresh', false]);
  });
});

describe('the scheduled tasks panel', () => {
  const answer = (command: string) => [
    { path: '\\Vendor\\<b>Nightly</b>', name: '<b>Nightly</b>', command, author: '', enabled: true, trigger: 'boot', requires_admin: true },
  ];

  it('shows outside names as text, the path when no program is named, and ends a quick refresh at once', async () => {
    const host = installScriptedHost({ list_scheduled_tasks: answer('') });
    view = await render(<ScheduledTasksPanel s={en} pushToast={vi.fn()} />);
    await settle();
    const root = view.container;
    const row = root.querySelector('.switch-row')!;
    expect(row.querySelector('h3')?.textContent).toBe('<b>Nightly</b>');
    expect(row.querySelector('b')).toBeNull();
    expect(row.querySelector('.tool-command')?.textContent).toBe('\\Vendor\\<b>Nightly</b>');
    expect(row.textContent).toContain('At boot');
    expect(row.querySelector('.admin-badge')).not.toBeNull();
    expect(root.querySelector('.switch-list-count')?.textContent).toBe('Enabled: 1 / 1');

    host.answers.set('list_scheduled_tasks', answer('C:\\Vendor\\nightly.exe'));
    const button = root.querySelector<HTMLButtonElement>('.switch-list-refresh')!;
    await act(async () => button.click());
    await settle();
    expect([button.textContent, button.disabled]).toEqual(['Refresh', false]);
    expect(row.querySelector('.tool-command')?.textContent).toBe('C:\\Vendor\\nightly.exe');
  });

  it('asks for the opposite state by path', async () => {
    const host = installScriptedHost({ list_scheduled_tasks: answer(''), set_scheduled_task_enabled: null });
    view = await render(<ScheduledTasksPanel s={en} pushToast={vi.fn()} />);
    await settle();
    await act(async () => switches(view!.container)[0]!.click());
    await settle();
    expect(host.calls.map((call) => call.command)).toEqual([
      'list_scheduled_tasks',
      'set_scheduled_task_enabled',
      'list_scheduled_tasks',
    ]);
    expect(host.calls[1]!.args).toEqual({ path: '\\Vendor\\<b>Nightly</b>', enabled: false });
  });
});
