import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setTransportForTesting, type Transport } from '../../host';
import { en } from '../../i18n/en';
import { render, settle, type Rendered } from '../../lib/test_support';
import { STORAGE_KEYS } from '../../prefs/storage_keys';
import { driverAuditMemo, resetDriverAuditMemoForTesting, type DriverAudit, type DriverAuditEntry } from './driver_audit';
import { DriverBoosterCard } from './DriverBoosterCard';
import { DriverUpdatesCard } from './DriverUpdatesCard';

type Answer = (args: Record<string, unknown>) => unknown;

/** A host that answers from a table and can send events to the page. */
function fakeHost(answers: Record<string, Answer>) {
  const calls: { command: string; args: Record<string, unknown> }[] = [];
  let handler: ((event: string, payload: unknown) => void) | null = null;
  const transport: Transport = {
    invoke: async (command, args) => {
      calls.push({ command, args });
      if (command.startsWith('plugin:event|')) return null;
      const answer = answers[command];
      if (answer === undefined) throw `Command ${command} not found`;
      return answer(args);
    },
    subscribe: (next) => {
      handler = next;
      return () => {
        handler = null;
      };
    },
    windowLabel: () => 'main',
  };
  setTransportForTesting(transport);
  return {
    calls,
    answers,
    emit: async (event: string, payload: unknown) => act(async () => handler?.(event, payload)),
    called: (command: string) => calls.filter((call) => call.command === command),
  };
}

/** A promise the test settles by hand, for answers that must wait. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

function entry(device: string, tier: DriverAuditEntry['tier'], vendor_url: string | null = null): DriverAuditEntry {
  return { device, version: '1.2', date: '2021-05-11', age_days: tier === 'current' ? 100 : 1200, class: 'NET', provider: 'Realtek', tier, vendor_url, important: true };
}

const audit: DriverAudit = {
  entries: [entry('Realtek PCIe GbE', 'aging', 'https://www.example.test/en/downloads'), entry('Wi-Fi', 'current')],
  excluded_inbox: 4,
  total_scanned: 9,
  classes_scanned: 6,
};

let view: Rendered | undefined;
const text = () => view!.container.textContent ?? '';
const button = (label: string) =>
  [...view!.container.querySelectorAll('button')].find((b) => b.textContent?.trim() === label) as HTMLButtonElement;
const click = async (element: Element | undefined) => {
  await act(async () => (element as HTMLElement).click());
  await settle();
};

beforeEach(() => {
  localStorage.clear();
  resetDriverAuditMemoForTesting();
});
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  setTransportForTesting(null);
});

describe('DriverUpdatesCard', () => {
  const base = { reboot_pending: () => false };

  it.each([
    ['nothing stored', null, false],
    ['a stored audit', JSON.stringify({ audit, at: '2025-03-07T18:04:11.512Z' }), true],
    ['a stored audit of the wrong shape', JSON.stringify({ audit: { ...audit, entries: [{ device: 'x' }] }, at: '2025-03-07T18:04:11.512Z' }), false],
    ['a stored audit with an unreadable time', JSON.stringify({ audit, at: 'soon' }), false],
  ])('opens with %s', async (_name, stored, shown) => {
    if (stored !== null) localStorage.setItem(STORAGE_KEYS.driverAudit, stored);
    const host = fakeHost({ ...base });
    view = await render(<DriverUpdatesCard s={en} pushToast={vi.fn()} />);
    await settle();
    expect(button('Rescan')).toBeDefined();
    expect(view.container.querySelector('[data-driver-audit]') !== null).toBe(shown);
    expect(host.called('driver_audit')).toHaveLength(0);
  });

  it('shows the progress of a running audit, then the audit, and remembers it', async () => {
    const pending = deferred<DriverAudit>();
    const host = fakeHost({ ...base, driver_audit: () => pending.promise });
    view = await render(<DriverUpdatesCard s={en} pushToast={vi.fn()} />);
    await settle();
    await click(button('Rescan'));
    expect(button('Scanning...').disabled).toBe(true);
    expect(text()).toContain('Starting scan...');

    await host.emit('driver-scan-progress', { done: 1, total: 3, class: 'NET' });
    expect(text()).toContain('Reading class NET');
    expect(text()).toContain('1/3 · 33%');
    await host.emit('driver-scan-progress', { done: 3, total: 3, class: '' });
    expect(text()).toContain('Starting scan...3/3 · 100%');

    await act(async () => pending.resolve(audit));
    await settle();
    expect(view.container.querySelector('[data-driver-progress]')).toBeNull();
    expect(text()).toContain('9 drivers examined across 6 categories');
    expect(text()).toContain('2 vendor drivers');
    expect(text()).toContain('1 over 2 years');
    expect(text()).not.toContain('All recent');
    expect(text()).toContain('Read at');
    expect(JSON.parse(localStorage.getItem(STORAGE_KEYS.driverAudit)!).audit).toEqual(audit);
  });

  it('shows a failed audit in place of the body and keeps the previous one for the next visit', async () => {
    localStorage.setItem(STORAGE_KEYS.driverAudit, JSON.stringify({ audit, at: '2025-03-07T18:04:11.512Z' }));
    fakeHost({ ...base, driver_audit: () => { throw 'could not run PowerShell: gone'; } });
    view = await render(<DriverUpdatesCard s={en} pushToast={vi.fn()} />);
    await settle();
    await click(button('Rescan'));
    expect(view.container.querySelector('[role="alert"]')?.textContent).toBe('could not run PowerShell: gone');
    expect(view.container.querySelector('[data-driver-audit]')).toBeNull();

    await view.unmount();
    view = await render(<DriverUpdatesCard s={en} pushToast={vi.fn()} />);
    await settle();
    expect(view.container.querySelector('[data-driver-audit]')).not.toBeNull();
  });

  it('keeps an audit that ends after the card was left', async () => {
    const pending = deferred<DriverAudit>();
    fakeHost({ ...base, driver_audit: () => pending.promise });
    view = await render(<DriverUpdatesCard s={en} pushToast={vi.fn()} />);
    await settle();
    await click(button('Rescan'));
    await view.unmount();
    await act(async () => pending.resolve(audit));
    expect(driverAuditMemo.audit).toEqual(audit);

    view = await render(<DriverUpdatesCard s={en} pushToast={vi.fn()} />);
    await settle();
    expect(text()).toContain('2 vendor drivers');
  });

  it('searches, installs the chosen titles in their order and shows the restart notice', async () => {
    localStorage.setItem(STORAGE_KEYS.driverAudit, JSON.stringify({ audit, at: '2025-03-07T18:04:11.512Z' }));
    let pendingRestart = false;
    const host = fakeHost({
      reboot_pending: () => pendingRestart,
      search_driver_updates: () => ({ updates: [{ title: 'A', size_mb: 12 }, { title: 'B', size_mb: null }, { title: 'C', size_mb: 1.5 }], error: null }),
      install_driver_updates: () => {
        pendingRestart = true;
        return { installed: 2, failed: 0, reboot_required: true };
      },
    });
    view = await render(<DriverUpdatesCard s={en} pushToast={vi.fn()} />);
    await settle();
    await click(button('Check Windows Update'));
    expect(text()).toContain('A (12 MB)');
    expect(text()).toContain('C (1.5 MB)');
    expect(button('Deselect all')).toBeDefined();
    const boxes = [...view.container.querySelectorAll<HTMLInputElement>('input[type="checkbox"]')];
    await click(boxes[0]);
    await click(boxes[1]);
    await click(boxes[0]);
    await click(button('Download and install (2)'));
    expect(host.called('install_driver_updates')[0].args).toEqual({ titles: ['C', 'A'] });
    expect(text()).toContain('Installed 2, failed 0.');
    expect(view.container.querySelector('[data-reboot-notice]')).not.toBeNull();
    expect(view.container.querySelectorAll('input[type="checkbox"]')).toHaveLength(0);

    await click(button('Later'));
    expect(view.container.querySelector('[data-reboot-notice]')).toBeNull();
    await act(async () => window.dispatchEvent(new Event('focus')));
    await settle();
    expect(view.container.querySelector('[data-reboot-notice]')).not.toBeNull();
  });

  it.each([
    ['a search that reports its failure', { updates: [], error: 'Windows Update returned nothing' }, 'Search failed: Windows Update returned nothing'],
    ['a search with nothing to offer', { updates: [], error: null }, en.hardware.winUpdateNone],
  ])('shows %s', async (_name, reply, shown) => {
    localStorage.setItem(STORAGE_KEYS.driverAudit, JSON.stringify({ audit, at: '2025-03-07T18:04:11.512Z' }));
    fakeHost({ ...base, search_driver_updates: () => reply });
    view = await render(<DriverUpdatesCard s={en} pushToast={vi.fn()} />);
    await settle();
    await click(button('Check Windows Update'));
    expect(text()).toContain(shown);
    expect(view.container.querySelector('[data-windows-update] .tool-primary-action')).toBeNull();
  });

  it('reports rejected calls as error notices and keeps the choice after a failed install', async () => {
    localStorage.setItem(STORAGE_KEYS.driverAudit, JSON.stringify({ audit, at: '2025-03-07T18:04:11.512Z' }));
    const pushToast = vi.fn();
    fakeHost({
      reboot_pending: () => true,
      reboot_now: () => { throw 'could not restart: denied'; },
      search_driver_updates: () => ({ updates: [{ title: 'Only', size_mb: null }], error: null }),
      install_driver_updates: () => { throw 'the elevated action exited with code 1223'; },
    });
    view = await render(<DriverUpdatesCard s={en} pushToast={pushToast} />);
    await settle();
    await click(button('Check Windows Update'));
    expect(button('Select all')).toBeUndefined();
    await click(button('Download and install (1)'));
    await click(button('Restart now'));
    expect(pushToast.mock.calls).toEqual([
      ['error', 'the elevated action exited with code 1223'],
      ['error', 'could not restart: denied'],
    ]);
    expect(button('Download and install (1)').disabled).toBe(false);
    expect(view.container.querySelector('[data-reboot-notice]')).not.toBeNull();

    await click(view.container.querySelector('input[type="checkbox"]')!);
    expect(button('Download and install (0)').disabled).toBe(true);
  });

  it('hides the notice when the check on focus fails', async () => {
    let answer: Answer = () => true;
    fakeHost({ reboot_pending: (args) => answer(args) });
    view = await render(<DriverUpdatesCard s={en} pushToast={vi.fn()} />);
    await settle();
    expect(view.container.querySelector('[data-reboot-notice]')).not.toBeNull();
    answer = () => { throw 'unreachable'; };
    await act(async () => window.dispatchEvent(new Event('focus')));
    await settle();
    expect(view.container.querySelector('[data-reboot-notice]')).toBeNull();
  });
});

describe('DriverBoosterCard', () => {
  it.each([
    ['every driver current', [entry('A', 'current', 'https://a.test/')], true],
    ['no entries', [], true],
    ['ageing drivers without a page', [entry('A', 'stale')], false],
  ])('with %s says there is nothing to open', async (_name, entries, toast) => {
    const pushToast = vi.fn();
    fakeHost({ driver_audit: () => ({ ...audit, entries }) });
    view = await render(<DriverBoosterCard s={en} pushToast={pushToast} />);
    await click(button('Scan drivers'));
    expect(text()).toContain(en.driverBooster.nothingActionable);
    expect(pushToast.mock.calls).toEqual(toast ? [['success', en.driverBooster.allCurrent]] : []);
  });

  it('opens the chosen pages once each and empties the choice on a new scan', async () => {
    const pushToast = vi.fn();
    let fail = false;
    const host = fakeHost({
      driver_audit: () => {
        if (fail) throw 'scan failed';
        return {
          ...audit,
          entries: [entry('GPU', 'stale', 'https://one.test/'), entry('NIC', 'aging', 'https://one.test/'), entry('Audio', 'aging', 'https://two.test/')],
        };
      },
      'plugin:opener|open_url': () => null,
    });
    view = await render(<DriverBoosterCard s={en} pushToast={pushToast} />);
    await click(button('Scan drivers'));
    expect(button('Open download pages (0)').disabled).toBe(true);
    const boxes = [...view.container.querySelectorAll<HTMLInputElement>('input[type="checkbox"]')];
    await click(boxes[0]);
    await click(boxes[1]);
    expect(view.container.querySelector('[data-booster-counter]')?.textContent).toBe('2 of 3 selected · 1 pages to open');
    await click(button('Select all'));
    await click(button('Open download pages (2)'));
    expect(host.called('plugin:opener|open_url').map((call) => call.args.url)).toEqual(['https://one.test/', 'https://two.test/']);
    expect(pushToast).toHaveBeenLastCalledWith('success', '2 pages opened');
    expect(button('Clear selection')).toBeDefined();

    fail = true;
    await click(button('Scan drivers'));
    expect(pushToast).toHaveBeenLastCalledWith('error', 'scan failed');
    expect(view.container.querySelectorAll('input:checked')).toHaveLength(0);
    expect(view.container.querySelectorAll('[data-booster-row]')).toHaveLength(3);
  });
});
