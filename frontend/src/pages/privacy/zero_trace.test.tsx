import { act, createElement } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { en } from '../../i18n/en';
import { render, settle, installScriptedHost, type Rendered } from '../../lib/test_support';
import { IpMaskNotice } from './IpMaskNotice';
import { purgeResultText } from './purge';
import { ZeroTracePanel } from './ZeroTracePanel';

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

describe('purgeResultText', () => {
  it.each([
    [4000, 5250, 'Freed 1250 MB — 5250 MB now free'],
    [5000, 5000, 'Freed 0 MB — 5000 MB now free'],
    // Less free afterwards: nothing freed, never a negative figure.
    [5000, 4900, 'Freed 0 MB — 4900 MB now free'],
    [123456, 1234567, 'Freed 1111111 MB — 1234567 MB now free'],
  ])('%d → %d MB reads %s', (before, after, text) => {
    expect(purgeResultText(en, { free_before_mb: before, free_after_mb: after })).toBe(text);
  });
});

describe('ZeroTracePanel', () => {
  let view: Rendered | undefined;
  const toasts: [string, string][] = [];
  const button = () => view!.container.querySelector<HTMLButtonElement>('.zero-trace-button')!;
  const result = () => view!.container.querySelector('[data-testid="purge-result"]')?.textContent ?? null;
  const press = async () => {
    await act(async () => button().click());
    await settle();
  };

  beforeEach(() => {
    toasts.length = 0;
  });
  afterEach(async () => {
    await view?.unmount();
    view = undefined;
  });

  const panel = () => createElement(ZeroTracePanel, { s: en, pushToast: (kind, message) => toasts.push([kind, message]) });

  it('shows the purge box with its badge, and no result before a purge', async () => {
    installScriptedHost({});
    view = await render(panel());
    const box = view.container.querySelector('[data-testid="memory-purge"]')!;
    expect(box.querySelector('h3')!.textContent).toBe('Memory purgeAdmin');
    expect(button().textContent).toBe('Purge memory');
    expect(result()).toBeNull();
  });

  it('clears the result while purging, shows the new one without a toast, and only the error after a failure', async () => {
    let held = deferred<unknown>();
    const host = installScriptedHost({ purge_standby_memory: () => held.promise });
    view = await render(panel());
    await press();
    expect([button().disabled, button().textContent]).toEqual([true, 'Purging...']);
    held.resolve({ free_before_mb: 3000, free_after_mb: 3400 });
    await settle();
    expect(result()).toBe('Freed 400 MB — 3400 MB now free');
    expect(toasts).toEqual([]);

    held = deferred<unknown>();
    await press();
    expect(result()).toBeNull();
    const refused = 'Windows refused the memory purge (status 0xC0000061). This needs administrator rights.';
    held.reject(refused);
    await settle();
    expect(result()).toBeNull();
    expect(toasts).toEqual([['error', refused]]);
    expect([button().disabled, button().textContent]).toEqual([false, 'Purge memory']);
    expect(host.calls).toEqual([
      { command: 'purge_standby_memory', args: {} },
      { command: 'purge_standby_memory', args: {} },
    ]);
  });

  it('still shows the failure of a purge that outlives the panel', async () => {
    const held = deferred<unknown>();
    installScriptedHost({ purge_standby_memory: () => held.promise });
    view = await render(panel());
    await press();
    await view.unmount();
    view = undefined;
    held.reject('the elevated action exited with code -1');
    await settle();
    expect(toasts).toEqual([['error', 'the elevated action exited with code -1']]);
  });
});

describe('IpMaskNotice', () => {
  it('explains once per click and does nothing else', async () => {
    const host = installScriptedHost({});
    let explained = 0;
    const view = await render(createElement(IpMaskNotice, { s: en, onExplain: () => (explained += 1) }));
    expect(view.container.querySelector('h2')!.textContent).toBe('Mask IP (VPN)COMING SOON');
    const learn = view.container.querySelector<HTMLButtonElement>('.ip-mask-button')!;
    expect(learn.textContent).toBe('Learn more');
    await act(async () => learn.click());
    await act(async () => learn.click());
    expect(explained).toBe(2);
    expect(host.calls).toEqual([]);
    await view.unmount();
  });
});

describe('the shredder box', () => {
  let view: Rendered | undefined;
  const toasts: [string, string][] = [];
  afterEach(async () => {
    await view?.unmount();
    view = undefined;
    toasts.length = 0;
  });
  const box = () => view!.container.querySelector('[data-testid="file-shredder"]')!;
  const shredButton = () => box().querySelector<HTMLButtonElement>('button')!;
  const summary = () => box().querySelector('[data-testid="shred-summary"]')?.textContent ?? null;
  const caveat = () => box().querySelector('[data-testid="ssd-caveat"]') !== null;
  const shred = async () => {
    await act(async () => shredButton().click());
    await settle();
  };
  const show = async () => {
    view = await render(createElement(ZeroTracePanel, { s: en, pushToast: (kind, message) => toasts.push([kind, message]) }));
  };

  it('shreds the chosen files, sums them up and shows the caveat only while the last result says so', async () => {
    let reply = { shredded_count: 2, skipped_count: 1, bytes_overwritten: 3 * 1048576, touched_ssd: true };
    const host = installScriptedHost({ 'plugin:dialog|open': ['C:\\a', 'C:\\b', 'C:\\c'], shred_files: () => reply });
    await show();
    expect(box().textContent).toContain('Permanent: no Recycle Bin, no recovery.');
    expect(summary()).toBeNull();
    await shred();
    expect(host.calls.slice(0, 2)).toEqual([
      { command: 'plugin:dialog|open', args: { options: { multiple: true } } },
      { command: 'shred_files', args: { paths: ['C:\\a', 'C:\\b', 'C:\\c'] } },
    ]);
    expect(toasts).toEqual([['success', '2 files destroyed (3.0 MB)']]);
    expect(summary()).toBe('2 destroyed, 1 skipped');
    expect(caveat()).toBe(true);
    // Every chosen file skipped: the same text, but as the failure it is.
    reply = { shredded_count: 0, skipped_count: 3, bytes_overwritten: 0, touched_ssd: false };
    await shred();
    expect(toasts.at(-1)).toEqual(['error', '0 files destroyed (0 MB)']);
    expect(summary()).toBe('0 destroyed, 3 skipped');
    expect(caveat()).toBe(false);
  });

  it('shows a refusal as an error toast, and a cancelled dialog sends nothing', async () => {
    let chosen: string[] | null = ['x'];
    const host = installScriptedHost({
      'plugin:dialog|open': () => chosen,
      shred_files: () => Promise.reject('too many files at once: 501 selected, 500 is the limit'),
    });
    await show();
    await shred();
    expect(toasts).toEqual([['error', 'too many files at once: 501 selected, 500 is the limit']]);
    expect(summary()).toBeNull();
    chosen = null;
    await shred();
    expect(toasts).toHaveLength(1);
    expect(host.calls.filter((c) => c.command === 'shred_files')).toHaveLength(1);
    expect(shredButton().disabled).toBe(false);
  });

  it('shows a failed dialog as an error toast, and an empty choice keeps the last summary', async () => {
    let dialog: () => unknown = () => Promise.reject('the file dialog could not be shown');
    const host = installScriptedHost({
      'plugin:dialog|open': () => dialog(),
      shred_files: { shredded_count: 1, skipped_count: 0, bytes_overwritten: 1048576, touched_ssd: false },
    });
    await show();
    await shred();
    expect(toasts).toEqual([['error', 'the file dialog could not be shown']]);
    expect(shredButton().disabled).toBe(false);
    dialog = () => ['C:\\a'];
    await shred();
    expect(summary()).toBe('1 destroyed, 0 skipped');
    dialog = () => [];
    await shred();
    expect(summary()).toBe('1 destroyed, 0 skipped');
    expect(toasts).toHaveLength(2);
    expect(host.calls.filter((c) => c.command === 'shred_files')).toHaveLength(1);
  });
});
