import { afterEach, describe, expect, it } from 'vitest';
import { parseLastScanRecord, saveLastScan, storedLastScan } from './last_scan';

const NOW = 1_760_000_000_000;

afterEach(() => localStorage.clear());

describe('the last-scan record', () => {
  it.each([
    ['{"at":1759999999000,"partial":false}', { at: 1_759_999_999_000, partial: false }],
    ['{"partial":true,"at":1760000000000,"extra":"x"}', { at: NOW, partial: true }],
    ['{"at":0.5,"partial":false}', { at: 0.5, partial: false }],
  ])('accepts %s', (text, record) => expect(parseLastScanRecord(text, NOW)).toEqual(record));

  it.each([
    null,
    '',
    'not json',
    'null',
    '[1760000000000,false]',
    '{"at":1760000000001,"partial":false}',
    '{"at":0,"partial":false}',
    '{"at":-5,"partial":false}',
    '{"at":"1759999999000","partial":false}',
    '{"at":1759999999000,"partial":"false"}',
    '{"at":1759999999000,"partial":0}',
    '{"at":1759999999000}',
    '{"partial":true}',
    '{"at":1e400,"partial":true}',
  ])('counts %j as no record', (text) => expect(parseLastScanRecord(text, NOW)).toBeNull());

  it('stores compact JSON with at first and reads it back through the same check', () => {
    saveLastScan({ at: 1234, partial: true });
    expect(localStorage.getItem('zintrel-last-scan-v1')).toBe('{"at":1234,"partial":true}');
    expect(storedLastScan()).toEqual({ at: 1234, partial: true });
    localStorage.setItem('zintrel-last-scan-v1', JSON.stringify({ at: Date.now() + 60_000, partial: false }));
    expect(storedLastScan()).toBeNull();
  });
});
