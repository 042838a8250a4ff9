import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { en } from '../../i18n/en';
import { render, settle, installScriptedHost, type Answer, type Rendered } from '../../lib/test_support';
import type { TweakDescriptor } from '../../shell/types';
import type { DriftCheckResult } from './drift';
import { DriftBanner } from './DriftBanner';
import { DriftWatchToggle } from './DriftWatchToggle';

function tweak(id: string): TweakDescriptor {
  return { id, name: `Back end ${id}`, description: '', category: 'ui', hive: 'HKCU', requires_admin: false, applied: true, changes: [] };
}

const drift = (windowsUpdated: boolean, reverted: string[]): DriftCheckResult => ({
  windowsUpdated,
  previousPatch: windowsUpdated ? '22631.3296' : '22631.3447',
  currentPatch: '22631.3447',
  reverted,
});

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

async function showBanner(answers: Record<string, Answer>) {
  const host = installScriptedHost(answers);
  const pushToast = vi.fn();
  const onChanged = vi.fn(async () => undefined);
  view = await render(
    <DriftBanner s={en} tweaks={[tweak('dark_mode'), tweak('show_hidden_files')]} onChanged={onChanged} pushToast={pushToast} />,
  );
  await settle();
  return { host, pushToast, onChanged, root: view.container };
}

const banner = (root: HTMLElement) => ({
  title: root.querySelector('h2')?.textContent,
  body: root.querySelector('p')?.textContent,
  chips: [...root.querySelectorAll('[data-drift-tweak]')].map((chip) => chip.textContent),
  button: root.querySelector('button')?.textContent,
});

describe('the drift banner', () => {
  it.each([
    [
      drift(true, ['dark_mode']),
      {
        title: 'Windows changed your settings back',
        body: 'After updating to 22631.3447, one tweak you had applied is no longer in effect on the system.',
        chips: ['Dark mode'],
        button: 'Re-apply the tweak',
      },
    ],
    [
      drift(false, ['dark_mode', 'show_hidden_files', 'not_in_list']),
      {
        title: 'Some settings are no longer in effect',
        body: '3 tweaks you had applied are no longer in effect on the system. No Windows update happened in between, so something else changed them.',
        chips: ['Dark mode', 'Show hidden files', 'not_in_list'],
        button: 'Re-apply 3 tweaks',
      },
    ],
  ])('words %j', async (result, expected) => {
    const { root } = await showBanner({ check_update_drift: result });
    expect(banner(root)).toEqual(expected);
  });

  it.each([
    ['nothing reverted', drift(true, [])],
    ['a failed check', () => {
      throw 'could not read the Windows patch level';
    }],
  ])('takes no room with %s', async (_case, answer) => {
    const { pushToast, root } = await showBanner({ check_update_drift: answer });
    expect(root.childElementCount).toBe(0);
    expect(pushToast).not.toHaveBeenCalled();
  });

  it.each([
    [['show_hidden_files: Access is denied.'], [['error', 'show_hidden_files: Access is denied.']]],
    [[], [['success', '3 tweaks re-applied.']]],
  ])('re-applies in one batch: failures %j give %j and the banner goes', async (failures, toasts) => {
    const ids = ['dark_mode', 'show_hidden_files', 'not_in_list'];
    const { host, pushToast, onChanged, root } = await showBanner({
      check_update_drift: drift(false, ids),
      apply_tweaks: failures,
    });
    await act(async () => root.querySelector('button')!.click());
    await settle();
    expect(host.calls.find((call) => call.command === 'apply_tweaks')?.args).toEqual({ ids });
    expect(onChanged).toHaveBeenCalledTimes(1);
    expect(pushToast.mock.calls).toEqual(toasts);
    expect(root.childElementCount).toBe(0);
  });

  it('keeps the banner and shows the text when the reload fails', async () => {
    const { pushToast, onChanged, root } = await showBanner({
      check_update_drift: drift(true, ['dark_mode']),
      apply_tweaks: [],
    });
    onChanged.mockRejectedValueOnce(new Error('rollback store is locked'));
    await act(async () => root.querySelector('button')!.click());
    await settle();
    expect(pushToast.mock.calls).toEqual([['error', 'rollback store is locked']]);
    expect(banner(root).button).toBe('Re-apply the tweak');
    expect(root.querySelector('button')!.disabled).toBe(false);
  });
});

describe('the drift watch toggle', () => {
  it('cannot be pressed before the state is known, and keeps its label when the switch fails', async () => {
    let answerState!: (enabled: boolean) => void;
    const host = installScriptedHost({
      drift_watch_enabled: () => new Promise<boolean>((resolve) => (answerState = resolve)),
      set_drift_watch: () => {
        throw 'Windows did not retain the update watch task after creating it';
      },
    });
    const pushToast = vi.fn();
    view = await render(<DriftWatchToggle s={en} pushToast={pushToast} />);
    const button = view.container.querySelector('button')!;
    expect([button.textContent, button.disabled]).toEqual(['…', true]);

    await act(async () => answerState(false));
    expect([button.textContent, button.disabled]).toEqual(['Off', false]);
    await act(async () => button.click());
    await settle();
    expect(host.calls.at(-1)).toEqual({ command: 'set_drift_watch', args: { enabled: true } });
    expect(pushToast.mock.calls).toEqual([['error', 'Windows did not retain the update watch task after creating it']]);
    expect([button.textContent, button.getAttribute('aria-pressed')]).toEqual(['Off', 'false']);
  });

  it.each([
    [true, false, 'Off'],
    [false, true, 'On'],
  ])('from %s asks for %s and shows the state the back end reports', async (from, asked, label) => {
    const host = installScriptedHost({ drift_watch_enabled: from, set_drift_watch: (args: Record<string, unknown>) => args.enabled });
    view = await render(<DriftWatchToggle s={en} pushToast={vi.fn()} />);
    await settle();
    const button = view.container.querySelector('button')!;
    await act(async () => button.click());
    await settle();
    expect(host.calls.at(-1)?.args).toEqual({ enabled: asked });
    expect(button.textContent).toBe(label);
  });

  it('reads as off when the state cannot be read', async () => {
    installScriptedHost({});
    view = await render(<DriftWatchToggle s={en} pushToast={vi.fn()} />);
    await settle();
    expect(view.container.querySelector('button')!.textContent).toBe('Off');
  });
});
