import { describe, expect, it } from 'vitest';
import { memoryAmounts, memoryPercent, percentOrNull, percentText } from './readings';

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
