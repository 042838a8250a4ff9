import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AuditEntry } from '../../api/audit_log';
import { en } from '../../i18n/en';
import { render, settle, installScriptedHost, type Answer, type Rendered } from '../../lib/test_support';
import type { TweakDescriptor } from '../../shell/types';
import { ChangeLedgerCard } from './ChangeLedgerCard';

function tweak(id: string, applied: boolean): TweakDescriptor {
  return { id, name: `Back end ${id}`, description: '', category: 'ui', hive: 'HKCU', requires_admin: false, applied, changes: [] };
}

function entry(action: string, target: string, fields: Partial<AuditEntry> = {}): AuditEntry {
  return { ts: 1767625445, action, target, elevated: false, success: true, ...fields };
}

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

async function showLedger(answers: Record<string, Answer>, tweaks: TweakDescriptor[] = []) {
  const host = installScriptedHost(answers);
  const pushToast = vi.fn();
  const onChanged = vi.fn(async () => undefined);
  view = await render(<ChangeLedgerCard s={en} lang="en" tweaks={tweaks} onChanged={onChanged} pushToast={pushToast} />);
  await settle();
  return { host, pushToast, onChanged, root: view.container };
}

const click = (element: Element | null | undefined) => act(async () => (element as HTMLElement).click());
const buttonNamed = (root: HTMLElement, text: string) =>
  [...root.querySelectorAll('button')].find((button) => button.textContent === text);
const revertButtons = (root: HTMLElement) => [...root.querySelectorAll<HTMLButtonElement>('button[aria-label^="Revert · "]')];
const targets = (root: HTMLElement) => [...root.querySelectorAll('[data-ledger-target]')].map((node) => node.textContent);
const loads = (host: { calls: { command: string }[] }) => host.calls.filter((call) => call.command === 'list_audit_log').length;

/** Answers the first load with `first`; later loads wait until the test settles them. */
function laterLoads(first: AuditEntry[]) {
  const pending: { resolve: (value: unknown) => void; reject: (reason: unknown) => void }[] = [];
  let calls = 0;
  const answer = () => {
    calls += 1;
    if (calls === 1) return first;
    return new Promise((resolve, reject) => pending.push({ resolve, reject }));
  };
  return { answer, pending };
}

describe('the change ledger card', () => {
  it('shows the empty text without toolbar or clear button for an empty log', async () => {
    const { root } = await showLedger({ list_audit_log: [] });
    expect(root.textContent).toContain(en.ledger.empty);
    expect(root.querySelector('[aria-pressed]')).toBeNull();
    expect(buttonNamed(root, en.ledger.clear)).toBeUndefined();
    expect(root.querySelector('section')?.getAttribute('aria-busy')).toBe('false');
  });

  it('names tweaks by their texts, other targets as recorded, and filters to no failed rows', async () => {
    const { root } = await showLedger(
      {
        list_audit_log: [
          entry('tweak-applied', 'dark_mode', { elevated: true }),
          entry('tweak-reverted', 'gone_tweak'),
          entry('memory-purge', 'standby-list', { detail: '1.2 GB freed' }),
        ],
      },
      [tweak('dark_mode', false)],
    );
    expect(targets(root)).toEqual(['Dark mode', 'gone_tweak', 'standby-list']);
    expect(root.textContent).toContain('memory-purge');
    expect(root.textContent).toContain(en.ledger.elevated);
    expect(root.textContent).toContain('1.2 GB freed');
    expect(revertButtons(root)).toEqual([]);

    const filter = root.querySelector<HTMLButtonElement>('button[aria-pressed]')!;
    expect(filter.textContent).toBe('× failed 0');
    await click(filter);
    expect(filter.getAttribute('aria-pressed')).toBe('true');
    expect(root.querySelector('[role="status"]')?.textContent).toBe('No results for "failed".');
    expect(targets(root)).toEqual([]);
  });

  it('disables every revert button while one rolls back, then reloads and names the tweak', async () => {
    let finish!: () => void;
    const log = [
      entry('tweak-applied', 'dark_mode'),
      entry('tweak-applied', 'dark_mode'),
      entry('tweak-applied', 'show_hidden_files'),
      entry('tweak-applied', 'show_hidden_files', { success: false, detail: 'access denied' }),
    ];
    const { host, pushToast, onChanged, root } = await showLedger(
      {
        list_audit_log: log,
        rollback_tweak: () => new Promise<null>((resolve) => (finish = () => resolve(null))),
      },
      [tweak('dark_mode', true), tweak('show_hidden_files', true)],
    );
    expect(revertButtons(root).map((button) => button.getAttribute('aria-label'))).toEqual([
      'Revert · Dark mode',
      'Revert · Dark mode',
      'Revert · Show hidden files',
    ]);

    await click(revertButtons(root)[2]);
    expect(revertButtons(root).map((button) => [button.disabled, button.textContent])).toEqual([
      [true, 'Revert'],
      [true, 'Revert'],
      [true, '···'],
    ]);
    await act(async () => finish());
    await settle();
    expect(host.calls.find((call) => call.command === 'rollback_tweak')?.args).toEqual({ id: 'show_hidden_files' });
    expect(onChanged).toHaveBeenCalledTimes(1);
    expect(pushToast.mock.calls).toEqual([['success', '"Show hidden files" restored to its original value.']]);
    expect(loads(host)).toBe(2);
    expect(revertButtons(root).every((button) => !button.disabled)).toBe(true);
  });

  it('shows a failed rollback as the back end said it and does not reload', async () => {
    const { host, pushToast, onChanged, root } = await showLedger(
      {
        list_audit_log: [entry('tweak-applied', 'dark_mode')],
        rollback_tweak: () => {
          throw 'elevation was cancelled or failed: The operation was canceled by the user.';
        },
      },
      [tweak('dark_mode', true)],
    );
    await click(revertButtons(root)[0]);
    await settle();
    expect(pushToast.mock.calls).toEqual([['error', 'elevation was cancelled or failed: The operation was canceled by the user.']]);
    expect(onChanged).not.toHaveBeenCalled();
    expect(loads(host)).toBe(1);
    expect(revertButtons(root)[0].disabled).toBe(false);
  });

  it('stays empty when a load that began before a clear answers after it', async () => {
    const loadsLater = laterLoads([entry('tweak-applied', 'dark_mode')]);
    const { pushToast, root } = await showLedger(
      { list_audit_log: loadsLater.answer, rollback_tweak: null, clear_audit_log: null },
      [tweak('dark_mode', true)],
    );
    await click(revertButtons(root)[0]);
    expect(loadsLater.pending).toHaveLength(1);

    await click(buttonNamed(root, en.ledger.clear));
    await settle();
    expect(root.textContent).toContain(en.ledger.empty);
    await act(async () => loadsLater.pending[0].resolve([entry('tweak-reverted', 'dark_mode'), entry('tweak-applied', 'dark_mode')]));
    await settle();
    expect(targets(root)).toEqual([]);
    expect(root.textContent).toContain(en.ledger.empty);
    expect(pushToast.mock.calls.at(-1)).toEqual(['success', en.ledger.cleared]);
  });

  it('keeps the rows of a failed refresh and shows the error above them with a refresh button', async () => {
    const loadsLater = laterLoads([entry('tweak-applied', 'dark_mode')]);
    const { host, root } = await showLedger(
      { list_audit_log: loadsLater.answer, rollback_tweak: null },
      [tweak('dark_mode', true)],
    );
    await click(revertButtons(root)[0]);
    await act(async () => loadsLater.pending[0].reject('could not resolve the app data folder: APPDATA is not set'));
    await settle();
    const alert = root.querySelector('[role="alert"]')!;
    expect(alert.textContent).toBe('could not resolve the app data folder: APPDATA is not setRefresh');
    expect(alert.compareDocumentPosition(root.querySelector('button[aria-pressed]')!)).toBe(Node.DOCUMENT_POSITION_FOLLOWING);
    expect(targets(root)).toEqual(['Dark mode']);

    await click(buttonNamed(root, en.scheduledTasks.refresh));
    expect(root.querySelector('[role="alert"]')).toBeNull();
    expect(loads(host)).toBe(3);
  });

  it('keeps the entries and shows the error when the clear fails', async () => {
    const { pushToast, root } = await showLedger({
      list_audit_log: [entry('cleanup', 'temp')],
      clear_audit_log: () => {
        throw 'Access is denied. (os error 5)';
      },
    });
    await click(buttonNamed(root, en.ledger.clear));
    await settle();
    expect(pushToast.mock.calls).toEqual([['error', 'Access is denied. (os error 5)']]);
    expect(targets(root)).toEqual(['temp']);
    expect(buttonNamed(root, en.ledger.clear)?.disabled).toBe(false);
  });
});
