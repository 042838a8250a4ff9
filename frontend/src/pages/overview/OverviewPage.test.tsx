import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AuditEntry } from '../../api/audit_log';
import { en } from '../../i18n/en';
import { render, settle, installScriptedHost, type Answer, type Rendered } from '../../lib/test_support';
import type { PageProps, Sample, TweakDescriptor } from '../../shell/types';
import { OverviewPage } from './OverviewPage';

const GIB = 1024 ** 3;
const dark: TweakDescriptor = {
  id: 'dark_mode', name: 'own name', description: '', category: 'ui', hive: 'HKCU',
  requires_admin: false, applied: true, changes: [],
};
// 15:04 on 5 January 2026 in the local time zone, whichever it is.
const LOCAL_TS = new Date(2026, 0, 5, 15, 4).getTime() / 1000;
const entry = (action: string, target: string, success = true, ts = LOCAL_TS): AuditEntry => ({
  ts, action, target, elevated: false, success,
});

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

async function show(answers: Record<string, Answer>, props: Partial<PageProps> = {}) {
  const host = installScriptedHost(answers);
  const onNavigate = vi.fn();
  const all = { s: en, lang: 'en', tweaks: [dark], samples: [], onNavigate, ...props } as unknown as PageProps;
  view = await render(<OverviewPage {...all} />);
  await settle();
  return { host, onNavigate, root: view.container };
}

const tile = (root: HTMLElement, name: string) => {
  const element = root.querySelector(`[data-reading="${name}"]`)!;
  return [
    element.querySelector('[data-reading-value]')?.textContent,
    element.querySelector('[data-reading-caption]')?.textContent,
    element.querySelector('[data-trace]') !== null,
  ];
};

describe('the readings', () => {
  const sample = (cpu: number | null, used: number, total: number): Sample => ({ cpu, ramUsed: used * GIB, ramTotal: total * GIB });
  it.each([
    ['no samples', [], [dark], ['—', 'Waiting for readings', false], ['—', 'Waiting for readings', false], ['1', 'Recorded by Zintrel']],
    ['one sample', [sample(12, 4, 8)], [dark], ['12%', 'Processor usage', false], ['50%', '4 / 8 GiB', false], ['1', 'Recorded by Zintrel']],
    ['two samples, no memory total', [sample(12, 4, 8), sample(30, 4, 0)], [], ['30%', 'Processor usage', true], ['—', 'Waiting for readings', false], ['—', 'Waiting for readings']],
    ['an out-of-range newest reading', [sample(12, 4, 8), sample(100.4, 4, 8)], [dark], ['—', 'Waiting for readings', false], ['50%', '4 / 8 GiB', true], ['1', 'Recorded by Zintrel']],
  ])('%s', async (_case, samples, tweaks, cpu, ram, applied) => {
    const { root } = await show({ list_audit_log: [] }, { samples, tweaks });
    expect(tile(root, 'cpu')).toEqual(cpu);
    expect(tile(root, 'ram')).toEqual(ram);
    expect(tile(root, 'applied').slice(0, 2)).toEqual(applied);
  });
});

describe('the recent activity', () => {
  const rows = (root: HTMLElement) =>
    [...root.querySelectorAll('[data-activity-row]')].map((row) => [
      row.querySelector('strong')?.textContent,
      row.querySelector('[data-activity-tweak]')?.textContent ?? null,
      row.querySelector('time')?.textContent ?? null,
    ]);

  it('shows the three newest entries with their labels, the known tweak names and the time', async () => {
    const log = [
      entry('tweak-reverted', 'dark_mode', false),
      entry('memory-purge', 'dark_mode'),
      entry('restore-point', 'Zintrel: dark_mode', true, Number.MAX_VALUE),
      entry('tweak-applied', 'dark_mode'),
      entry('cleanup', 'temp'),
    ];
    const { root } = await show({ list_audit_log: log });
    expect(rows(root)).toEqual([
      ['Tweak reverted', en.tweaks.dark_mode.name, 'Jan 5, 03:04 PM'],
      ['System activity', en.tweaks.dark_mode.name, 'Jan 5, 03:04 PM'],
      ['Restore point', null, null],
    ]);
    expect(root.querySelector('[data-activity-row] .text-danger')?.textContent).toBe('failed');
  });

  it('offers a retry after a failure, which asks again', async () => {
    let fail = true;
    const { host, root } = await show({
      list_audit_log: () => {
        if (fail) throw 'the audit log could not be read';
        return [];
      },
    });
    expect(root.textContent).toContain("Local history couldn't be loaded.");
    fail = false;
    const retry = [...root.querySelectorAll('button')].find((button) => button.textContent === 'Try again ↻')!;
    await act(async () => retry.click());
    await settle();
    expect(host.calls.filter((call) => call.command === 'list_audit_log')).toHaveLength(2);
    expect(root.textContent).toContain('Your history starts here.');
  });
});

describe('the signposts', () => {
  it('lead to the change history, the scan, the gaming page and the profiles', async () => {
    const { root, onNavigate } = await show({ list_audit_log: [] });
    for (const button of root.querySelectorAll('button')) await act(async () => button.click());
    expect(onNavigate.mock.calls.map(([page]) => page)).toEqual(['ledger', 'scan', 'gaming', 'profiles', 'ledger']);
  });
});
