import { describe, expect, it } from 'vitest';
import { chartScale, percentAt, thinSamples } from './RepairProgressChart';

const samples = (count: number) => Array.from({ length: count }, (_, i) => ({ t: i * 1000, p: i }));

describe('the repair chart', () => {
  it('places 100 % at 20 px, 0 % at 88 px and the later of now and the finish at the right', () => {
    const scale = chartScale(224, 0, 10_000, 40_000);
    expect([scale.y(100), scale.y(0), scale.y(50)]).toEqual([20, 88, 54]);
    expect([scale.x(0), scale.x(40_000)]).toEqual([12, 212]);
    expect(chartScale(224, 0, 10_000, 5_000).x(10_000)).toBe(212);
    expect(chartScale(10, 5, 5, null).plotWidth).toBe(1);
  });

  it.each([
    [10, 200, 10, 9],
    [401, 200, 81, 400],
    [1000, 100, 51, 999],
  ])('thins %d samples over %d px to %d points, the last kept', (count, width, kept, last) => {
    const thinned = thinSamples(samples(count), width);
    expect(thinned).toHaveLength(kept);
    expect(thinned.at(-1)?.p).toBe(last);
  });

  it.each([
    [-500, 0],
    [0, 0],
    [2500, 2],
    [99_000, 4],
  ])('the percentage under the pointer at %d ms is %d', (t, p) => {
    expect(percentAt(samples(5), t)).toBe(p);
  });
});
