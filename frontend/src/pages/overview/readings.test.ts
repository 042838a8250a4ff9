import { describe, expect, it } from 'vitest';
import { memoryAmounts, memoryPercent, percentOrNull, percentText } from './readings';
import { sparklinePoints } from './sparkline';

const GIB = 1024 ** 3;

describe('the readings', () => {
  it.each([
    [0, 0],
    [100, 100],
    [42.6, 42.6],
    [100.4, null],
    [-1, null],
    [Number.NaN, null],
    [Number.POSITIVE_INFINITY, null],
    [null, null],
    ['50', null],
  ])('percentOrNull(%j) is %j', (value, expected) => expect(percentOrNull(value)).toBe(expected));

  it.each([
    [{ cpu: 1, ramUsed: 4 * GIB, ramTotal: 8 * GIB }, 50],
    [{ cpu: 1, ramUsed: 4 * GIB, ramTotal: 0 }, null],
    [{ cpu: 1, ramUsed: 9 * GIB, ramTotal: 8 * GIB }, null],
  ])('memory of %j is %j', (sample, expected) => expect(memoryPercent(sample)).toBe(expected));

  it.each([
    [42.6, 'en', '43%'],
    [null, 'en', '—'],
    [7, 'de', '7%'],
  ] as const)('%j in %s reads %s', (value, lang, text) => expect(percentText(value, lang)).toBe(text));

  it.each([
    ['en', '7.8 / 15.9 GiB'],
    ['de', '7,8 / 15,9 GiB'],
  ] as const)('memory amounts in %s', (lang, text) => {
    expect(memoryAmounts({ cpu: 0, ramUsed: 7.8 * GIB, ramTotal: 15.94 * GIB }, lang)).toBe(text);
  });
});

describe('the trace points', () => {
  it('puts the newest value at the right edge, 0 % at 30 and 100 % at 2', () => {
    expect(sparklinePoints([0, 100], 180, 32, 100)).toBe('176.2,30.0 180.0,2.0');
  });

  it('spans the full width with 48 values and caps values above full scale', () => {
    const points = sparklinePoints([...Array(47).fill(50), 250], 180, 32, 100).split(' ');
    expect(points).toHaveLength(48);
    expect([points[0], points[47]]).toEqual(['0.0,16.0', '180.0,2.0']);
  });
});
