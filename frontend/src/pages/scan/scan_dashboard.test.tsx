import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AuditEntry } from '../../api/audit_log';
import { setTransportForTesting } from '../../host';
import { en } from '../../i18n/en';
import { installScriptedHost, render, settle, type Answer, type Rendered } from '../../lib/test_support';
import { formatShortTime } from '../../lib/time';
import { ScanDashboard } from './ScanDashboard';
import { dashboardActionLabel, driveBarColour, formatEntryTime, formatUptime } from './scan_dashboard';

const GIB = 1024 ** 3;
const HOSTILE = '<img src=x onerror="window.__pwned=1">';

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  setTransportForTesting(null);
});

describe('the tile rules', () => {
  it.each([
    [0, 'green'],
    [0.8499, 'green'],
    [0.85, 'amber'],
    [0.9, 'amber'],
    [0.9499, 'amber'],
    [0.95, 'red'],
    [0.96, 'red'],
  ])('a drive %d used is %s', (fraction, colour) => expect(driveBarColour(fraction)).toBe(colour));

  it.each([
    [604_800, '7d 0h'],
    [604_799, '6d 23h'],
    [86_400, '1d 0h'],
    [86_399, '23h 59min'],
    [59, '0h 0min'],
    [0, '0h 0min'],
  ])('%d s up reads %s', (seconds, text) => expect(formatUptime(en, seconds)).toBe(text));

  it.each([
    ['tweak-applied', 'Tweak applied'],
    ['restore-point', 'Restore point'],
    ['memory-purge', 'memory-purge'],
    ['constructor', 'constructor'],
    ['__proto__', '__proto__'],
  ])('the action %s reads %s', (action, label) => expect(dashboardActionLabel(en, action)).toBe(label));

  it('writes an entry of today as its time and one of an earlier day as its date', () => {
    const now = new Date(2026, 5, 10, 18, 30);
    const morning = new Date(2026, 5, 10, 0, 5);
    const yesterday = new Date(2026, 5, 9, 23, 59);
    expect(formatEntryTime(morning.getTime() / 1000, now)).toBe(formatShortTime(morning));
    expect(formatEntryTime(yesterday.getTime() / 1000, now)).toBe(yesterday.toLocaleDateString());
  });
});

describe('ScanDashboard', () => {
  const entry = (i: number, more: Partial<AuditEntry> = {}): AuditEntry => ({
    ts: Math.floor(Date.now() / 1000) - i,
    action: 'tweak-applied',
    target: `target ${i}`,
    elevated: false,
    success: true,
    ...more,
  });

  async function show(answers: Record<string, Answer>) {
    const host = installScriptedHost(answers);
    const onNavigate = vi.fn();
    view = await render(<ScanDashboard s={en} onNavigate={onNavigate} />);
    await settle();
    const tiles = [...view.container.querySelectorAll('.dash-tile')];
    const titles = tiles.map((tile) => tile.querySelector('.dash-tile-title')!.textContent);
    return { host, onNavigate, tiles, titles, root: view.container };
  }

  it('asks the four facts at once and shows each tile with its figures', async () => {
    const { host, onNavigate, tiles, titles } = await show({
      list_drives_cmd: [
        { letter: 'C:', media_type: 'SSD', total_bytes: 100 * GIB, free_bytes: 10 * GIB, is_system: true },
        { letter: 'D:', media_type: 'HDD', total_bytes: 0, free_bytes: 0, is_system: false },
      ],
      list_startup_items: [{ enabled: true }, { enabled: false }, { enabled: true }],
      system_stats: { uptime_secs: 604_800 },
      list_audit_log: [entry(0, { success: false, detail: 'Access is denied.', target: HOSTILE }), ...Array.from({ length: 11 }, (_, i) => entry(i + 1, { action: 'memory-purge' }))],
    });
    expect(host.calls.map((call) => call.command)).toEqual(['list_drives_cmd', 'list_startup_items', 'system_stats', 'list_audit_log']);
    expect(titles).toEqual(['Storage', 'Startup apps', 'Up for', 'Recent actions']);

    const drives = [...tiles[0].querySelectorAll('.dash-drive')].map((drive) => [
      drive.querySelector('.dash-drive-line')!.textContent,
      drive.querySelector<HTMLElement>('.dash-bar-fill')!.style.width,
      drive.querySelector('.dash-bar-fill')!.getAttribute('data-colour'),
    ]);
    expect(drives).toEqual([
      ['C:10.00 GB free of 100.00 GBAlmost full', '90%', 'amber'],
      ['D:0 MB free of 0 MB', '0%', 'green'],
    ]);
    expect(tiles[1].querySelector('.dash-figure')!.textContent).toBe('2/ 3');
    expect(tiles[1].querySelector('.dash-note')!.textContent).toBe('2 of 3 enabled');
    expect(tiles[2].textContent).toBe(`Up for7d 0h${en.scan.dashUptimeLongHint}`);

    const rows = [...tiles[3].querySelectorAll('.dash-history-row')];
    expect(rows).toHaveLength(5);
    expect(rows[0].getAttribute('title')).toBe('Access is denied.');
    // Outside text stays text.
    expect(rows[0].querySelector('.dash-history-target')!.textContent).toBe(HOSTILE);
    expect(tiles[3].querySelector('img')).toBeNull();
    expect(rows[0].querySelector('.dash-history-mark')!.textContent).toBe('✗');
    expect(rows.map((row) => row.querySelector('.dash-history-action')!.textContent)).toEqual([
      'Tweak applied',
      'memory-purge',
      'memory-purge',
      'memory-purge',
      'memory-purge',
    ]);

    tiles[0].querySelector<HTMLButtonElement>('.dash-tile-action')!.click();
    tiles[1].querySelector<HTMLButtonElement>('.dash-tile-action')!.click();
    expect(onNavigate.mock.calls).toEqual([['manutenzione'], ['startup']]);
    expect(tiles[0].querySelector('.dash-tile-action')!.textContent).toBe('Manage →');
  });

  it('renders nothing without drives, startup items and uptime, whatever the ledger says', async () => {
    const { root } = await show({ list_drives_cmd: [], list_audit_log: [entry(0)] });
    expect(root.innerHTML).toBe('');
  });

  it('hides a failed tile, and shows a failed ledger as empty', async () => {
    const { titles, tiles } = await show({ system_stats: { uptime_secs: 59 } });
    expect(titles).toEqual(['Up for', 'Recent actions']);
    expect(tiles[0].textContent).toBe('Up for0h 0min');
    expect(tiles[1].textContent).toBe(`Recent actions${en.scan.dashHistoryEmpty}`);
  });
});
