import { describe, expect, it } from 'vitest';
import type { AuditEntry } from '../../api/audit_log';
import { canRevert, dayHeading, entryTime, groupByDay, shownEntries } from './ledger_entries';

function entry(ts: number, action: string, target: string, success = true): AuditEntry {
  return { ts, action, target, elevated: false, success };
}

// Local noon keeps each entry inside its day in whatever time zone the tests run.
const jan5 = new Date(2026, 0, 5, 12, 0, 0).getTime() / 1000;
const jan6 = jan5 + 86_400;

describe('groupByDay', () => {
  const entries = [
    entry(jan6 + 60, 'tweak-applied', 'a'),
    entry(jan6, 'cleanup', 'temp', false),
    entry(jan5 + 60, 'tweak-applied', 'b'),
    entry(jan5, 'restore-point', 'x'),
  ];

  it('puts consecutive entries of one day under one heading, newest day first', () => {
    const groups = groupByDay(entries, 'en');
    expect(groups.map((group) => [group.heading, group.entries.map((e) => e.target)])).toEqual([
      ['Tue, January 6, 2026', ['a', 'temp']],
      ['Mon, January 5, 2026', ['b', 'x']],
    ]);
  });

  it('heads only the days of the failed rows while the filter is on', () => {
    const groups = groupByDay(shownEntries(entries, true), 'en');
    expect(groups.map((group) => group.entries.map((e) => e.target))).toEqual([['temp']]);
    expect(shownEntries(entries, false)).toHaveLength(4);
  });

  it('gives a time stamp beyond the range of a date the dash for day and time', () => {
    const far = 9e15;
    expect(groupByDay([entry(far, 'cleanup', 'x'), entry(far, 'cleanup', 'y')], 'en')).toEqual([
      { key: '—', heading: '—', entries: [entry(far, 'cleanup', 'x'), entry(far, 'cleanup', 'y')] },
    ]);
    expect(entryTime(far, 'en')).toEqual({ text: '—', iso: null });
    expect(dayHeading(jan5, 'de')).toBe('Mo., 5. Januar 2026');
  });
});

describe('canRevert', () => {
  const applied = new Set(['a']);
  it.each([
    [entry(1, 'tweak-applied', 'a'), true],
    [entry(1, 'tweak-applied', 'a', false), false],
    [entry(1, 'tweak-applied', 'b'), false],
    [entry(1, 'tweak-reverted', 'a'), false],
    [entry(1, 'restore-point', 'a'), false],
  ])('%j: %s', (row, expected) => {
    expect(canRevert(row, applied)).toBe(expected);
  });
});
