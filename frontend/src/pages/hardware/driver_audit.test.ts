import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { STORAGE_KEYS } from '../../prefs/storage_keys';
import {
  driverAuditMemo,
  isDriverAudit,
  loadDriverAuditMemo,
  progressPercent,
  readDriverAuditCache,
  resetDriverAuditMemoForTesting,
  writeDriverAuditCache,
  type DriverAudit,
} from './driver_audit';

const KEY = STORAGE_KEYS.driverAudit;

const entry = {
  device: 'NVIDIA GeForce RTX 3070',
  version: '31.0.15.3623',
  date: '2023-05-10',
  age_days: 1118,
  class: 'DISPLAY',
  provider: 'NVIDIA',
  tier: 'aging',
  vendor_url: 'https://example.test/Download/index.aspx',
  important: true,
};
const audit: DriverAudit = {
  entries: [entry as DriverAudit['entries'][number]],
  excluded_inbox: 3,
  total_scanned: 9,
  classes_scanned: 6,
};
const at = '2025-03-07T18:04:11.512Z';

beforeEach(() => {
  localStorage.clear();
  resetDriverAuditMemoForTesting();
});
afterEach(() => localStorage.clear());

describe('isDriverAudit', () => {
  const withEntry = (changes: Record<string, unknown>) => ({ ...audit, entries: [{ ...entry, ...changes }] });
  it.each([
    ['the back end answer', audit, true],
    ['no entries', { ...audit, entries: [] }, true],
    ['a vendor page of null', withEntry({ vendor_url: null }), true],
    ['null', null, false],
    ['an array', [], false],
    ['entries that are no list', { ...audit, entries: {} }, false],
    ['a missing count', { entries: [], excluded_inbox: 0, total_scanned: 0 }, false],
    ['a count as text', { ...audit, total_scanned: '9' }, false],
    ['a negative count', { ...audit, classes_scanned: -1 }, false],
    ['an unknown tier', withEntry({ tier: 'ancient' }), false],
    ['an age with a fraction', withEntry({ age_days: 1.5 }), false],
    ['a device that is no text', withEntry({ device: 7 }), false],
    ['a vendor page that is no text', withEntry({ vendor_url: { href: 'x' } }), false],
    ['an entry that is null', { ...audit, entries: [null] }, false],
  ])('%s', (_name, value, expected) => {
    expect(isDriverAudit(value)).toBe(expected);
  });
});

describe('the stored audit', () => {
  it('reads back what was written, with its time', () => {
    writeDriverAuditCache(audit, new Date(at));
    expect(JSON.parse(localStorage.getItem(KEY)!)).toEqual({ audit, at });
    expect(readDriverAuditCache()).toEqual({ audit, at: new Date(at) });
  });

  it.each([
    ['text that is no JSON', '{"audit":', null],
    ['an unreadable time', JSON.stringify({ audit, at: 'yesterday' }), 'kept'],
    ['a time that is no text', JSON.stringify({ audit, at: 5 }), 'kept'],
    ['an audit of the wrong shape', JSON.stringify({ audit: { entries: 'none' }, at }), 'kept'],
    ['a stored list', JSON.stringify([audit, at]), 'kept'],
  ])('gives nothing for %s', (_name, stored, afterwards) => {
    localStorage.setItem(KEY, stored);
    expect(readDriverAuditCache()).toBeNull();
    expect(localStorage.getItem(KEY)).toBe(afterwards === 'kept' ? stored : null);
  });

  it('fills the memo on the first load only', () => {
    localStorage.setItem(KEY, JSON.stringify({ audit, at }));
    loadDriverAuditMemo();
    expect(driverAuditMemo).toEqual({ audit, at: new Date(at), loaded: true });

    localStorage.removeItem(KEY);
    loadDriverAuditMemo();
    expect(driverAuditMemo.audit).toEqual(audit);
  });

  it('leaves the memo empty for a malformed audit', () => {
    localStorage.setItem(KEY, JSON.stringify({ audit: { ...audit, entries: [{ device: 'x' }] }, at }));
    loadDriverAuditMemo();
    expect(driverAuditMemo).toEqual({ audit: null, at: null, loaded: true });
  });
});

describe('progressPercent', () => {
  it.each([
    [null, 0],
    [{ done: 0, total: 0, class: '' }, 0],
    [{ done: 1, total: 8, class: 'NET' }, 13],
    [{ done: 1, total: 3, class: 'NET' }, 33],
    [{ done: 5, total: 5, class: '' }, 100],
  ])('%j gives %i', (progress, pct) => {
    expect(progressPercent(progress)).toBe(pct);
  });
});
