import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SystemProfile } from '../../api/system';
import { setTransportForTesting } from '../../host';
import { en } from '../../i18n/en';
import { installScriptedHost, render, settle, type Answer, type Rendered } from '../../lib/test_support';
import type { PushToast } from '../../shell/types';
import { ScanPanel } from './ScanPanel';
import { advised, target, tweak } from './scan_test_fixtures';

const GIB = 1024 ** 3;
const profile: SystemProfile = {
  windows_version: 'Windows 11 23H2',
  windows_build: '22631.4037',
  cpu: null,
  cpu_physical_cores: null,
  cpu_logical_cores: null,
  gpu: '',
  ram_total_bytes: 16 * GIB,
  system_disk: 'unknown',
  form_factor: 'laptop',
  power_plan_guid: null,
  power_plan: null,
};
const tweaks = [tweak('power_plan_performance'), tweak('network_latency'), tweak('disable_power_throttling'), tweak('turbo_boost')];
const relevant = ['power_plan_performance', 'network_latency', 'disable_power_throttling', 'turbo_boost'];
const scanAnswers: Record<string, Answer> = {
  system_profile: profile,
  list_tweaks: tweaks,
  list_cleanup_targets: [target('temp_cleanup')],
  scan_relevant_ids: relevant,
  advise_tweaks: [advised('power_plan_performance', 'recommended'), advised('disable_power_throttling', 'notrecommended', 'laptop_battery')],
};

let view: Rendered | undefined;
beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] }));
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  vi.useRealTimers();
  setTransportForTesting(null);
  localStorage.clear();
});

async function show(answers: Record<string, Answer> = scanAnswers, onFixed: () => Promise<unknown> = async () => undefined) {
  const host = installScriptedHost(answers);
  const toasts: [string, string][] = [];
  const pushToast: PushToast = (kind, message) => toasts.push([kind, message]);
  view = await render(<ScanPanel s={en} tweaks={[]} cleanupTargets={[]} onFixed={onFixed} pushToast={pushToast} />);
  await settle();
  const panel = () => view!.container.querySelector<HTMLElement>('[data-testid="scan-panel"]')!;
  const button = (text: string) =>
    [...panel().querySelectorAll('button')].find((node) => node.textContent?.startsWith(text)) as HTMLButtonElement | undefined;
  const click = async (text: string) => {
    await act(async () => button(text)!.click());
    await settle();
  };
  const wait = async (ms: number) => {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(ms);
    });
    await settle();
  };
  return { host, toasts, panel, button, click, wait };
}

const commands = (host: { calls: { command: string }[] }) => host.calls.map((call) => call.command);

describe('ScanPanel', () => {
  it('stays scanning for 4200 ms with a rising percentage, then lists the findings and stores the scan', async () => {
    const { host, panel, click, wait } = await show();
    expect(panel().querySelector('.machine-strip')!.textContent).toBe('This PCWindows 11 23H216 GBLaptop');
    expect(panel().querySelector('.scan-note')!.textContent).toBe(en.scan.tailoredNote);

    await click('SCAN');
    expect(panel().dataset.phase).toBe('scanning');
    expect(panel().getAttribute('aria-busy')).toBe('true');
    await wait(1040);
    expect(panel().querySelector('.scan-progress-value')!.textContent).toBe('25%');
    expect(panel().querySelectorAll('.scan-stages [data-done="true"]')).toHaveLength(1);
    await wait(3100);
    expect(panel().querySelector('.scan-progress-value')!.textContent).toBe('95%');
    expect(panel().dataset.phase).toBe('scanning');
    await wait(60);
    expect(panel().dataset.phase).toBe('results');
    expect(commands(host).filter((command) => command === 'list_tweaks')).toHaveLength(1);
    expect(host.calls.find((call) => call.command === 'advise_tweaks')!.args).toEqual({ ids: relevant });

    expect(panel().querySelector('.scan-headline h3')!.textContent).toBe('4 worth fixing on this PC');
    expect([...panel().querySelectorAll('.scan-group-label')].map((label) => label.textContent)).toEqual([
      'Recommended for this PC · 1',
      'Optional · 2',
      'Not recommended here · 1',
    ]);
    const checked = [...panel().querySelectorAll<HTMLElement>('.scan-finding')].map((row) => [
      row.dataset.finding,
      row.querySelector('input')!.checked,
      row.querySelector('.scan-finding-icon')!.getAttribute('data-kind'),
    ]);
    expect(checked).toEqual([
      ['power_plan_performance', true, 'tweak'],
      ['network_latency', false, 'tweak'],
      ['temp_cleanup', false, 'cleanup'],
      ['disable_power_throttling', false, 'tweak'],
    ]);
    const stored = JSON.parse(localStorage.getItem('zintrel-last-scan-v1')!);
    expect(stored).toEqual({ at: Date.now(), partial: false });
    expect(panel().querySelector('.scan-last')!.textContent).toBe(`Last scan: ${new Date(stored.at).toLocaleString()}`);
  });

  it('a failed list ends the scan at once with a toast and keeps the last record', async () => {
    localStorage.setItem('zintrel-last-scan-v1', JSON.stringify({ at: 1000, partial: true }));
    const { toasts, panel, click } = await show({ ...scanAnswers, scan_relevant_ids: () => Promise.reject('no') });
    const line = panel().querySelector('.scan-last')!.textContent;
    expect(line).toBe(`Last scan: ${new Date(1000).toLocaleString()}${en.scan.partialScan}`);
    await click('SCAN');
    expect(panel().dataset.phase).toBe('idle');
    expect(toasts).toEqual([['error', 'Scan failed. Please try again.']]);
    expect(panel().querySelector('.scan-last')!.textContent).toBe(line);
    expect(JSON.parse(localStorage.getItem('zintrel-last-scan-v1')!)).toEqual({ at: 1000, partial: true });
  });

  it('a scan still running when the panel leaves stores nothing and shows no toast', async () => {
    const { toasts, click, wait } = await show();
    await click('SCAN');
    await view!.unmount();
    view = undefined;
    await wait(5000);
    expect(localStorage.getItem('zintrel-last-scan-v1')).toBeNull();
    expect(toasts).toEqual([]);
  });

  it('without a profile shows no strip and no note; without advice a partial scan with nothing to apply', async () => {
    const { panel, click, wait, button } = await show({ ...scanAnswers, system_profile: () => Promise.reject('x'), advise_tweaks: () => Promise.reject('x') });
    expect(panel().querySelector('.machine-strip')).toBeNull();
    expect(panel().querySelector('.scan-note')).toBeNull();
    await click('SCAN');
    await wait(4200);
    expect(panel().querySelectorAll('.scan-group-label')).toHaveLength(0);
    expect(panel().querySelector('.scan-partial')!.textContent).toBe(en.scan.partialScan);
    expect(button('Apply the 0 recommended')!.disabled).toBe(true);
    expect(button('Apply selected (0)')!.disabled).toBe(true);
    expect(JSON.parse(localStorage.getItem('zintrel-last-scan-v1')!).partial).toBe(true);
  });

  it('applies the recommended whatever is checked, and shows exactly those checked afterwards', async () => {
    const reloads: string[] = [];
    const { host, toasts, panel, click, wait } = await show({ ...scanAnswers, apply_tweaks: [] }, async () => {
      reloads.push('reload');
    });
    await click('SCAN');
    await wait(4200);
    const boxes = () => [...panel().querySelectorAll<HTMLInputElement>('.scan-finding input')].map((box) => box.checked);
    await act(async () => panel().querySelector<HTMLInputElement>('[data-finding="network_latency"] input')!.click());
    await act(async () => panel().querySelector<HTMLInputElement>('[data-finding="power_plan_performance"] input')!.click());
    expect(boxes()).toEqual([false, true, false, false]);
    await click('Apply the 1 recommended');
    await wait(0);
    expect(host.calls.find((call) => call.command === 'apply_tweaks')!.args).toEqual({ ids: ['power_plan_performance'] });
    expect(reloads).toEqual(['reload']);
    expect(panel().dataset.phase).toBe('done');
    expect(panel().querySelector('.scan-done p')!.textContent).toBe('1 optimizations applied. Your PC is all set.');
    expect(toasts).toEqual([['success', '1 issues fixed.']]);
  });

  it('refuses a scan while a fix runs, even from the idle view reached by Scan again', async () => {
    let finish: (failures: string[]) => void = () => undefined;
    const { host, panel, click, wait } = await show({ ...scanAnswers, apply_tweaks: () => new Promise((resolve) => (finish = resolve)) });
    await click('SCAN');
    await wait(4200);
    await click('Apply the 1 recommended');
    expect(panel().querySelector('.scan-fix-primary')!.textContent).toBe('Fixing 0/1...');
    expect(panel().getAttribute('aria-busy')).toBe('true');
    await click('Scan again');
    await click('SCAN');
    expect(panel().dataset.phase).toBe('idle');
    expect(commands(host).filter((command) => command === 'list_tweaks')).toHaveLength(1);
    await act(async () => finish([]));
    await wait(0);
    expect(panel().dataset.phase).toBe('done');
  });

  it('a failed reload shows its error, leaves the fix and stays on the results', async () => {
    const { toasts, panel, click, wait, button } = await show({ ...scanAnswers, apply_tweaks: [] }, () => Promise.reject('store unavailable'));
    await click('SCAN');
    await wait(4200);
    await click('Apply the 1 recommended');
    await wait(0);
    expect(toasts).toEqual([['error', 'store unavailable']]);
    expect(panel().dataset.phase).toBe('results');
    expect(panel().getAttribute('aria-busy')).toBe('false');
    expect(button('Apply the 1 recommended')!.disabled).toBe(false);
  });

  it('select all leaves the advised-against unchecked and then offers deselect all', async () => {
    const { panel, click, wait } = await show();
    await click('SCAN');
    await wait(4200);
    await click('Select all');
    const boxes = [...panel().querySelectorAll<HTMLInputElement>('.scan-finding input')].map((box) => box.checked);
    expect(boxes).toEqual([true, true, true, false]);
    expect(panel().querySelector('.scan-select-all')!.textContent).toBe('Deselect all');
    expect(panel().querySelector('[data-finding="disable_power_throttling"] .advice-line')!.textContent).toBe(
      'Not recommended on this PC — this PC is a laptop: it costs more battery than it gives back',
    );
  });
});
