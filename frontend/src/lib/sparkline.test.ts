import { describe, expect, it } from 'vitest';
import { sparklinePoints } from './sparkline';

describe('sparklinePoints', () => {
  it('puts the newest value at the right edge, 0 % at 30 and 100 % at 2', () => {
    expect(sparklinePoints([0, 100], 180, 32, 100)).toBe('176.2,30.0 180.0,2.0');
  });

  it('spans the full width with 48 values and caps values above full scale', () => {
    const points = sparklinePoints([...Array(47).fill(50), 250], 180, 32, 100).split(' ');
    expect(points).toHaveLength(48);
    expect([points[0], points[47]]).toEqual(['0.0,16.0', '180.0,2.0']);
  });

  it.each([[[]], [[42]]])('draws nothing for %j', (values) => {
    expect(sparklinePoints(values, 560, 48, 100)).toBe('');
  });

  it.each([0, -5, 0.5, 1])('reads a full scale of %d as at least 1', (scale) => {
    // Below 1 the scale counts as 1: no division by zero, no NaN, no point off the chart.
    expect(sparklinePoints([0.5, 0], 560, 48, scale)).toBe('548.1,24.0 560.0,46.0');
  });

  it('places the memory trace of the scan card: 0 % at 46, 100 % at 2', () => {
    expect(sparklinePoints([0, 50, 100], 560, 48, 100)).toBe('536.2,46.0 548.1,24.0 560.0,2.0');
  });
});
