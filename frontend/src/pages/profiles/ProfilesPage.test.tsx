import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { TweakProfile } from '../../api/profiles';
import { en } from '../../i18n/en';
import { ReportedError } from '../../lib/errors';
import { render, settle, installScriptedHost, type Answer, type Rendered, type ScriptedHost } from '../../lib/test_support';
import type { TweakDescriptor } from '../../shell/types';
import { ProfilesPage } from './ProfilesPage';

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

const gamingProfile: TweakProfile = { format: 1, name: 'Gaming', created_at: '0', tweaks: ['b', 'a', 'b'] };

function tweak(id: string, applied = false): TweakDescriptor {
  return { id, name: id, description: '', category: 'gaming', hive: 'HKCU', requires_admin: false, applied, changes: [] };
}

async function mount(answers: Record<string, Answer>, tweaks: TweakDescriptor[] = []) {
  const host = installScriptedHost({ list_profiles: [gamingProfile], ...answers });
  const toasts: [string, string][] = [];
  const onChanged = vi.fn(async () => undefined);
  view = await render(
    <ProfilesPage s={en} lang="en" tweaks={tweaks} onChanged={onChanged} pushToast={(kind, text) => toasts.push([kind, text])} />,
  );
  await settle();
  return { host, toasts, onChanged, container: view.container };
}

const button = (root: HTMLElement, label: string) =>
  [...root.querySelectorAll('button')].find((entry) => (entry.getAttribute('aria-label') ?? entry.textContent) === label)!;
const sent = (host: ScriptedHost, command: string) =>
  host.calls.filter((call) => call.command === command);

describe('ProfilesPage list', () => {
  it('uses only the newest list reply', async () => {
    const first = deferred<TweakProfile[]>();
    const second = deferred<TweakProfile[]>();
    const replies: (TweakProfile[] | Promise<TweakProfile[]>)[] = [[gamingProfile], first.promise, second.promise];
    const { container } = await mount({ list_profiles: () => replies.shift() ?? [], delete_profile: null });
    // Two deletes start two reloads whose replies come back in the wrong order.
    await act(async () => button(container, 'Delete · Gaming').click());
    await act(async () => button(container, 'Delete · Gaming').click());
    await settle();
    expect(container.textContent).toContain('Gaming');
    second.resolve([{ ...gamingProfile, name: 'Newer' }]);
    await settle();
    first.resolve([{ ...gamingProfile, name: 'Older' }]);
    await settle();
    expect(container.textContent).toContain('Newer');
    expect(container.textContent).not.toContain('Older');
  });

  it('shows the list error with a refresh, and the empty state after a good reload', async () => {
    let fail = true;
    const { container } = await mount({
      list_profiles: () => {
        if (fail) throw 'profiles folder unreadable';
        return [];
      },
    });
    expect(container.querySelector('[role="alert"]')?.textContent).toContain('profiles folder unreadable');
    expect(container.textContent).not.toContain(en.profiles.empty);
    fail = false;
    await act(async () => button(container, en.scheduledTasks.refresh).click());
    await settle();
    expect(container.querySelector('[role="alert"]')).toBeNull();
    expect(container.textContent).toContain(en.profiles.empty);
  });
});

describe('ProfilesPage apply', () => {
  it('starts one batch for two quick clicks and sends the stored ids unchanged', async () => {
    const reply = deferred<string[]>();
    const { host, toasts, onChanged, container } = await mount({ apply_tweaks: () => reply.promise });
    const apply = button(container, 'Apply · Gaming');
    await act(async () => {
      apply.click();
      apply.click();
    });
    expect(sent(host, 'apply_tweaks').map((call) => call.args)).toEqual([{ ids: ['b', 'a', 'b'] }]);
    expect(apply.textContent).toBe(en.profiles.applying);
    reply.resolve([]);
    await settle();
    expect(onChanged).toHaveBeenCalledTimes(1);
    expect(toasts).toEqual([['success', '3 tweaks applied']]);
    expect(apply.disabled).toBe(false);
  });

  it.each([
    ['one tweak fails', () => ['b: access denied'], null, [['error', 'b: access denied']]],
    ['the reload fails', () => [], 'list failed', [['error', 'list failed']]],
    ['the reload fails and the shell showed it', () => [], new ReportedError('list failed'), []],
    [
      'the batch fails',
      () => {
        throw 'apply refused';
      },
      null,
      [['error', 'apply refused']],
    ],
  ])('%s: errors unchanged and no success', async (_label, applyAnswer, reloadError, expected) => {
    const { toasts, onChanged, container } = await mount({ apply_tweaks: applyAnswer });
    if (reloadError) onChanged.mockRejectedValueOnce(reloadError);
    await act(async () => button(container, 'Apply · Gaming').click());
    await settle();
    expect(toasts).toEqual(expected);
  });
});

describe('ProfilesPage save', () => {
  async function submit(container: HTMLElement, name: string) {
    const field = container.querySelector<HTMLInputElement>('#profile-name')!;
    await act(async () => {
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
      setValue.call(field, name);
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await act(async () => container.querySelector('form')!.requestSubmit());
    await settle();
    return field;
  }

  it('refuses a blank name without calling the back end', async () => {
    const { host, toasts, container } = await mount({});
    await submit(container, '   ');
    expect(toasts).toEqual([['error', en.profiles.nameRequired]]);
    expect(sent(host, 'capture_profile')).toEqual([]);
  });

  it('saves the captured profile under the trimmed name, then reloads', async () => {
    const captured = { format: 1, name: 'Night', created_at: '1700000000', tweaks: ['a'] };
    const { host, toasts, container } = await mount({ capture_profile: captured, save_profile: null });
    const field = await submit(container, '  Night ');
    expect(sent(host, 'capture_profile')).toEqual([{ command: 'capture_profile', args: { name: 'Night' } }]);
    expect(sent(host, 'save_profile')).toEqual([{ command: 'save_profile', args: { profile: captured } }]);
    expect(toasts).toEqual([['success', 'Configuration "Night" saved']]);
    expect(field.value).toBe('');
    expect(sent(host, 'list_profiles')).toHaveLength(2);
  });

  it('keeps the typed name when the save fails', async () => {
    const { toasts, container } = await mount({
      capture_profile: gamingProfile,
      save_profile: () => {
        throw 'disk full';
      },
    });
    const field = await submit(container, 'Keep me');
    expect(toasts).toEqual([['error', 'disk full']]);
    expect(field.value).toBe('Keep me');
  });
});

describe('ProfilesPage files', () => {
  it.each([
    ['cancelled', null, []],
    ['refused by the back end', '/tmp/x.json', [['error', 'cannot write']]],
    ['written', '/tmp/ok.json', [['success', en.profiles.exportedToast]]],
  ])('export %s', async (_label, path, expected) => {
    const { host, toasts, container } = await mount({
      'plugin:dialog|save': path,
      write_profile_file: (args: Record<string, unknown>) => {
        if (args.path === '/tmp/x.json') throw 'cannot write';
        return null;
      },
    });
    await act(async () => button(container, 'Export · Gaming').click());
    await settle();
    expect(toasts).toEqual(expected);
    expect(sent(host, 'plugin:dialog|save')).toEqual([
      {
        command: 'plugin:dialog|save',
        args: { options: { defaultPath: 'Gaming.zintrel.json', filters: [{ name: 'Zintrel profile', extensions: ['json'] }] } },
      },
    ]);
    expect(sent(host, 'write_profile_file')).toHaveLength(path === null ? 0 : 1);
  });

  it('holds an import for review, reports dropped ids, and keeps it after a failed import', async () => {
    let reply: unknown = { profile: { ...gamingProfile, name: 'Shared', tweaks: [] }, unknown: ['x', 'y'] };
    const { host, toasts, container } = await mount({
      'plugin:dialog|open': '/tmp/in.json',
      read_profile_file: () => {
        if (reply instanceof Error) throw reply.message;
        return reply;
      },
    });
    await act(async () => button(container, ` ${en.profiles.importButton}`).click());
    await settle();
    expect(toasts).toEqual([
      ['success', 'Imported: 0 tweaks ready to review'],
      ['error', "2 entries this version doesn't recognise were dropped"],
    ]);
    expect(button(container, 'Apply · Shared').disabled).toBe(true);
    expect(sent(host, 'apply_tweaks')).toEqual([]);

    reply = new Error('not a profile');
    await act(async () => button(container, ` ${en.profiles.importButton}`).click());
    await settle();
    expect(toasts.at(-1)).toEqual(['error', 'not a profile']);
    expect(button(container, 'Apply · Shared')).toBeDefined();
  });

  it('marks every row of the applying name, imported and saved alike', async () => {
    const reply = deferred<string[]>();
    const { container } = await mount({
      'plugin:dialog|open': '/tmp/in.json',
      read_profile_file: { profile: gamingProfile, unknown: [] },
      apply_tweaks: () => reply.promise,
    });
    await act(async () => button(container, ` ${en.profiles.importButton}`).click());
    await settle();
    const rows = () => [...container.querySelectorAll<HTMLButtonElement>('button[aria-label="Apply · Gaming"]')];
    expect(rows()).toHaveLength(2);
    await act(async () => rows()[0].click());
    expect(rows().map((entry) => entry.textContent)).toEqual([en.profiles.applying, en.profiles.applying]);
    reply.resolve([]);
    await settle();
  });
});

describe('SetupPresetsCard on the page', () => {
  it('applies only the selected tweaks not yet applied, under the preset label', async () => {
    const tweaks = [tweak('disable_game_dvr', true), tweak('reduce_input_lag'), tweak('disable_sticky_keys_prompt', true)];
    const { host, container } = await mount({ apply_tweaks: [] }, tweaks);
    const optional = container.querySelectorAll<HTMLInputElement>('.preset-option input')[2];
    await act(async () => optional.click());
    const apply = button(container, 'Apply selected (1)');
    await act(async () => apply.click());
    await settle();
    expect(sent(host, 'apply_tweaks')).toEqual([{ command: 'apply_tweaks', args: { ids: ['reduce_input_lag'] } }]);
  });
});
