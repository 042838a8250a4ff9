import { describe, expect, it } from 'vitest';
import { percentChange, roundHalfAwayFromZero } from './baseline_metrics';

describe('percentChange', () => {
  it.each<[number, number, boolean, { text: string; good: boolean } | null]>([
    [1000, 1100, true, { text: '+10%', good: true }],
    [200, 150, false, { text: '-25%', good: true }],
    [40, 50, false, { text: '+25%', good: false }],
    [1000, 1004, true, { text: '=', good: true }],
    [1000, 996, true, { text: '=', good: true }],
    [1000, 996, false, { text: '=', good: true }],
    // Exact halves go away from zero, both ways.
    [1000, 1005, true, { text: '+1%', good: true }],
    [1000, 995, false, { text: '-1%', good: true }],
    [1000, 995, true, { text: '-1%', good: false }],
    [200, 205, true, { text: '+3%', good: true }],
    [200, 195, true, { text: '-3%', good: false }],
    // 23 / 40 is 57.5 % exactly; dividing before multiplying lands just below the half.
    [40, 63, true, { text: '+58%', good: true }],
    [40, 17, false, { text: '-58%', good: true }],
    [0, 100, true, null],
    [100, 0, false, null],
    [-5, 100, true, null],
    [Number.NaN, 100, true, null],
  ])('%d → %d (higher better: %s)', (before, after, higherIsBetter, expected) => {
    expect(percentChange(before, after, higherIsBetter)).toEqual(expected);
  });

  it('rounds halves away from zero and never gives -0', () => {
    expect([-2.5, -0.5, -0.4, 0.4, 0.5, 2.5].map(roundHalfAwayFromZero)).toEqual([-3, -1, 0, 0, 1, 3]);
    expect(Object.is(roundHalfAwayFromZero(-0.4), 0)).toBe(true);
    expect(Object.is(roundHalfAwayFromZero(-0), 0)).toBe(true);
  });
});
