import { describe, expect, it, vi } from 'vitest';
import { de } from '../../i18n/de';
import { en } from '../../i18n/en';
import type { DriverAuditEntry, DriverTier } from './driver_audit';
import { driverAgeText, driverListView, toggleAllTitles, toggleTitle } from './driver_list';
import { actionableRows, ageInYears, allDevicesSelected, openPages, pagesToOpen, toggleAllDevices } from './driver_pages';
import { isOpenableUrl } from '../../lib/open_url';

function row(device: string, tier: DriverTier, vendor_url: string | null, extra: Partial<DriverAuditEntry> = {}): DriverAuditEntry {
  return { device, version: '1.0', date: '2020-01-01', age_days: 1000, class: 'NET', provider: 'Acme', tier, vendor_url, important: false, ...extra };
}

describe('driverAgeText', () => {
  it.each([
    [0, '1 month'], [14, '1 month'], [29, '1 month'], [45, '2 months'], [75, '3 months'],
    [364, '12 months'], [365, '1 year'], [383, '1 year'], [548, '1.5 years'], [730, '2 years'],
    [1461, '4 years'],
  ])('%i days read %s', (days, text) => {
    expect(driverAgeText(days, en)).toBe(text);
  });

  it('writes the decimal the language way', () => {
    expect(driverAgeText(548, de)).toBe(de.hardware.ageYears.replace('{years}', '1,5'));
  });
});

describe('driverListView', () => {
  const entries = Array.from({ length: 7 }, (_, i) => row(`Device ${i}`, 'current', null, { provider: i === 3 ? 'Realtek' : 'Acme' }));
  it.each([
    ['six rows show no toggle', entries.slice(0, 6), '', false, 6, 6, false],
    ['seven rows show six and the toggle', entries, '', false, 6, 7, true],
    ['expanded shows all', entries, '', true, 7, 7, true],
    ['blanks match all, no toggle', entries, '   ', false, 7, 7, false],
    ['provider matches, case aside', entries, ' REALTEK ', false, 1, 1, false],
    ['class matches', entries, 'net', false, 7, 7, false],
    ['no match', entries, 'zzz', false, 0, 0, false],
  ])('%s', (_name, list, query, showAll, shown, matching, toggle) => {
    const view = driverListView(list, query, showAll);
    expect([view.rows.length, view.matching, view.toggle]).toEqual([shown, matching, toggle]);
  });
});

describe('choosing Windows Update titles', () => {
  it('keeps the order in which titles were chosen', () => {
    let chosen = toggleTitle(['a', 'b', 'c'], 'a');
    chosen = toggleTitle(chosen, 'a');
    expect(chosen).toEqual(['b', 'c', 'a']);
    expect(toggleAllTitles(chosen, ['a', 'b', 'c'])).toEqual([]);
    expect(toggleAllTitles(['c'], ['a', 'b', 'c', 'a'])).toEqual(['c', 'a', 'b']);
  });
});

describe('the download pages', () => {
  const rows = [
    row('GPU', 'stale', 'https://one.test/'),
    row('Audio', 'aging', 'https://two.test/'),
    row('Old, no page', 'stale', null),
    row('New', 'current', 'https://one.test/'),
    row('NIC', 'aging', 'https://one.test/'),
  ];

  it('lists only ageing drivers with a page, and opens each page once', () => {
    const actionable = actionableRows(rows);
    expect(actionable.map((r) => r.device)).toEqual(['GPU', 'Audio', 'NIC']);
    expect(pagesToOpen(actionable, new Set(['NIC', 'GPU']))).toEqual(['https://one.test/']);
    expect(pagesToOpen(actionable, new Set(['NIC', 'Audio']))).toEqual(['https://two.test/', 'https://one.test/']);
  });

  it('selects and clears rows that share a device name together', () => {
    const twins = [row('Same', 'stale', 'https://a.test/'), row('Same', 'aging', 'https://b.test/')];
    const all = toggleAllDevices(twins, new Set());
    expect(allDevicesSelected(twins, all)).toBe(true);
    expect(toggleAllDevices(twins, all).size).toBe(0);
  });

  it('opens at most ten pages per press and keeps the rest selected', async () => {
    const twelve = Array.from({ length: 12 }, (_, i) => row(`D${i}`, 'stale', `https://v${i}.test/`));
    const opened: string[] = [];
    const open = vi.fn(async (url: string) => {
      opened.push(url);
      if (url.includes('v3')) throw 'cannot open';
    });
    const first = await openPages(twelve, toggleAllDevices(twelve, new Set()), open);
    expect(opened).toEqual(twelve.slice(0, 10).map((r) => r.vendor_url));
    expect([first.opened, first.total, [...first.selected]]).toEqual([10, 12, ['D10', 'D11']]);

    const second = await openPages(twelve, first.selected, open);
    expect(opened.slice(10)).toEqual(['https://v10.test/', 'https://v11.test/']);
    expect([second.opened, second.total, second.selected.size]).toEqual([2, 2, 2]);
  });

  it.each([[731, '2y'], [1000, '3y'], [1461, '4y'], [1643, '5y']])('%i days read %s', (days, text) => {
    expect(ageInYears(days)).toBe(text);
  });

  it.each([
    ['https://www.example.test/en/downloads', true],
    ['http://www.example.test/', false],
    ['file:///C:/Windows/System32/cmd.exe', false],
    ['javascript:alert(1)', false],
    ['not a url', false],
  ])('opens %s: %s', (url, ok) => {
    expect(isOpenableUrl(url)).toBe(ok);
  });
});
