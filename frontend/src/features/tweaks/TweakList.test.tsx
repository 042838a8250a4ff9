import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { en } from '../../i18n/en';
import { render, type Rendered } from '../../lib/test_support';
import type { PageKey, PlannedChange, TweakDescriptor } from '../../shell/types';
import { resetOpenChangesForTesting } from './open_changes';
import { TweakList } from './TweakList';

const registry: PlannedChange = {
  kind: 'registry',
  path: 'HKCR\\CLSID\\{86ca1aa0}\\InprocServer32',
  valueName: '(Default)',
  valueType: 'REG_SZ',
  setsTo: '""',
};
const command: PlannedChange = { kind: 'command', program: 'powercfg', arguments: '/setactive <b>x</b>' };
const service: PlannedChange = { kind: 'service', name: 'WSearch', action: 'stopped, then set to Disabled' };

function tweak(id: string, hive: string, changes: PlannedChange[], more: Partial<TweakDescriptor> = {}): TweakDescriptor {
  return { id, name: id, description: '', category: 'ui', hive, requires_admin: false, applied: false, changes, ...more };
}

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  resetOpenChangesForTesting();
  vi.useRealTimers();
});

async function list(tweaks: TweakDescriptor[], props: { page?: PageKey; query?: string; busyId?: string | null } = {}) {
  const onApply = vi.fn(async () => undefined);
  view = await render(
    <TweakList s={en} tweaks={tweaks} query={props.query ?? ''} page={props.page ?? 'ui'} busyId={props.busyId ?? null} onApply={onApply} />,
  );
  const card = (id: string) => view!.container.querySelector<HTMLElement>(`[data-tweak-id="${id}"]`)!;
  return { container: view.container, card, onApply };
}

describe('the chip beside the name', () => {
  it.each([
    ['with changes and a hive', 'HKLM', [registry], 'toggle', 'HKLM'],
    ['with changes and no hive', '—', [command], 'toggle', ''],
    ['without changes, with a hive', 'HKCU', [], 'chip', 'HKCU'],
    ['without changes and without a hive', '—', [], 'none', ''],
  ] as const)('%s', async (_case, hive, changes, shown, text) => {
    const { card } = await list([tweak('dark_mode', hive, [...changes])]);
    const toggle = card('dark_mode').querySelector('.changes-toggle');
    const chip = card('dark_mode').querySelector('.tweak-hive-chip');
    expect([toggle !== null, chip !== null]).toEqual([shown === 'toggle', shown === 'chip']);
    expect((toggle ?? chip)?.textContent ?? '').toBe(text);
    if (toggle !== null) expect(toggle.getAttribute('title')).toBe(en.transparency.title);
  });

  it('adds the admin badge only for tweaks that need rights', async () => {
    const { card } = await list([tweak('a', 'HKLM', [], { requires_admin: true }), tweak('b', 'HKCU', [])]);
    expect(card('a').querySelector('.admin-badge')?.textContent).toBe('Admin');
    expect(card('b').querySelector('.admin-badge')).toBeNull();
  });
});

describe('the planned-change panel', () => {
  it('opens on one card at a time and closes on a second click', async () => {
    const { card } = await list([tweak('dark_mode', 'HKCU', [registry]), tweak('privacy_dns', '—', [command, service])]);
    const toggle = (id: string) => card(id).querySelector<HTMLButtonElement>('.changes-toggle')!;
    const open = () => ['dark_mode', 'privacy_dns'].filter((id) => card(id).querySelector('.planned-changes') !== null);

    await act(async () => toggle('dark_mode').click());
    expect(open()).toEqual(['dark_mode']);
    expect(toggle('dark_mode').getAttribute('aria-expanded')).toBe('true');
    await act(async () => toggle('privacy_dns').click());
    expect(open()).toEqual(['privacy_dns']);
    expect(toggle('dark_mode').getAttribute('aria-expanded')).toBe('false');
    await act(async () => toggle('privacy_dns').click());
    expect(open()).toEqual([]);
  });

  it('shows each change as it came, as text', async () => {
    const { card } = await list([tweak('x', '—', [registry, command, service])]);
    await act(async () => card('x').querySelector<HTMLButtonElement>('.changes-toggle')!.click());
    const rows = [...card('x').querySelectorAll('.planned-change-row')];
    expect(rows.map((row) => row.querySelector('.planned-change-kind')?.textContent)).toEqual(['Registry', 'Command', 'Service']);
    expect(rows[0].querySelector('.planned-change-type')?.textContent).toBe('REG_SZ');
    expect([...rows[0].querySelectorAll('.planned-change-value')].map((value) => value.textContent)).toEqual([
      registry.path,
      '(Default)',
      '""',
    ]);
    expect(rows[1].textContent).toBe('Commandpowercfg /setactive <b>x</b>');
    expect(rows[1].querySelector('b')).toBeNull();
    expect(rows[2].textContent).toBe('ServiceWSearch — stopped, then set to Disabled');
    expect(card('x').querySelector('.planned-changes-note')?.textContent).toBe(en.transparency.note);
  });

  it.each([
    ['a successful write', true, 'Copied'],
    ['a refused write', false, 'Copy'],
  ])('after %s the copy button reads %s', async (_case, succeeds, label) => {
    const writeText = vi.fn((_text: string) => (succeeds ? Promise.resolve() : Promise.reject(new Error('denied'))));
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    vi.useFakeTimers();
    const { card } = await list([tweak('x', 'HKCR', [registry])]);
    await act(async () => card('x').querySelector<HTMLButtonElement>('.changes-toggle')!.click());
    const copy = card('x').querySelector<HTMLButtonElement>('.planned-change-copy')!;
    await act(async () => copy.click());
    expect(writeText).toHaveBeenCalledWith('HKCR\\CLSID\\{86ca1aa0}\\InprocServer32\\(Default)');
    expect(copy.textContent).toBe(label);
    await act(async () => vi.advanceTimersByTime(1400));
    expect(copy.textContent).toBe('Copy');
  });
});

describe('the switch', () => {
  it('hands its tweak to the handler, and only the busy card refuses clicks', async () => {
    const busy = tweak('dark_mode', 'HKCU', [], { applied: true });
    const idle = tweak('show_hidden_files', 'HKCU', []);
    const { card, onApply } = await list([busy, idle], { busyId: 'dark_mode' });
    const button = (id: string) => card(id).querySelector<HTMLButtonElement>('.toggle-switch')!;
    expect(button('dark_mode').getAttribute('aria-pressed')).toBe('true');
    await act(async () => button('dark_mode').click());
    await act(async () => button('show_hidden_files').click());
    expect(onApply.mock.calls).toEqual([[idle]]);
  });
});

describe('the closing entry of the list', () => {
  const gaming = tweak('games_gpu_priority', 'HKLM', [], { category: 'gaming' });
  it.each([
    ['performance', '', [gaming], en.emptyCategory],
    ['ui', '', [], en.emptyCategory],
    ['privacy', '', [], null],
    ['manutenzione', '', [], null],
    ['gaming', '', [gaming], null],
    ['privacy', '  No Match ', [gaming], 'No results for "No Match".'],
  ] as const)('on %s with the search %j', async (page, query, tweaks, text) => {
    const { container } = await list([...tweaks], { page, query });
    expect(container.querySelector('.tweak-list-empty')?.textContent ?? null).toBe(text);
  });
});
