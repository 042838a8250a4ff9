import { describe, expect, it } from 'vitest';
import {
  countUpValue,
  factorBar,
  factorLabel,
  litTicks,
  needleAngle,
  scoreBand,
  signedOneDecimal,
  tickAngle,
  tickHue,
  trendPoints,
  verdictKey,
} from './health_score';

describe('score bands and verdicts', () => {
  it.each([
    [100, 'excellent', 'emerald'],
    [85, 'excellent', 'emerald'],
    [84, 'good', 'amber'],
    [65, 'good', 'amber'],
    [64, 'fair', 'orange'],
    [45, 'fair', 'orange'],
    [44, 'needsWork', 'rose'],
    [0, 'needsWork', 'rose'],
  ])('%d is %s in the %s band', (score, verdict, band) => {
    expect(verdictKey(score)).toBe(verdict);
    expect(scoreBand(score).name).toBe(band);
  });
});

describe('factorBar', () => {
  it.each([
    [15, 15, 100, 'full'],
    [3, 4, 75, 'partial'],
    [1, 50, 4, 'partial'],
    [0, 30, 4, 'none'],
    [0, 0, 4, 'none'],
  ])('%d of %d fills %d%% (%s)', (earned, max, width, tone) => {
    expect(factorBar(earned, max)).toEqual({ width, tone });
  });
});

describe('the gauge', () => {
  it('lights no tick for 0 and all 40 for 100, with the needle from lower left to lower right', () => {
    expect([litTicks(0), litTicks(1), litTicks(2), litTicks(50), litTicks(100)]).toEqual([0, 0, 1, 20, 40]);
    expect([needleAngle(0), needleAngle(50), needleAngle(100)]).toEqual([-210, -90, 30]);
    expect([tickAngle(0), tickAngle(39)]).toEqual([-210, 30]);
    expect([tickHue(0), tickHue(39)]).toEqual([350, 120]);
  });

  it('counts up with a cubic ease-out and stops at the target', () => {
    expect([0, 550, 1100, 5000].map((ms) => countUpValue(80, ms, 1100))).toEqual([0, 70, 80, 80]);
  });
});

describe('trendPoints', () => {
  it('draws nothing below two values and spans the lowest to the highest', () => {
    expect(trendPoints([])).toBe('');
    expect(trendPoints([72])).toBe('');
    expect(trendPoints([50, 70, 60])).toBe('2.0,30.0 84.0,4.0 166.0,17.0');
  });

  it('keeps the newest 30 values', () => {
    const values = Array.from({ length: 45 }, (_, i) => i);
    const points = trendPoints(values).split(' ');
    expect(points).toHaveLength(30);
    expect(points[0]).toBe('2.0,30.0');
    expect(points[29]).toBe('166.0,4.0');
  });

  it('lays equal values flat along the bottom, and a one-point range over the full height', () => {
    expect(trendPoints([60, 60, 60])).toBe('2.0,30.0 84.0,30.0 166.0,30.0');
    expect(trendPoints([60, 61])).toBe('2.0,30.0 166.0,4.0');
  });
});

describe('change texts', () => {
  it('writes a contribution with one decimal and its sign', () => {
    expect([1 / 9, -5 / 9, 10, -1, -0.01, 0].map(signedOneDecimal)).toEqual(['+0.1', '-0.6', '+10.0', '-1.0', '0.0', '0.0']);
  });

  it('names a factor by its first label in the shown report, else by its id', () => {
    const report = {
      overall: 50,
      categories: [
        { id: 'performance', score: 15, factors: [{ id: 'perf_bg_apps', label: 'Background apps limited', earned: 0, max: 15, evidence: 'not applied' }] },
        { id: 'memory', score: 20, factors: [{ id: 'mem_bg_apps', label: 'Other', earned: 20, max: 20, evidence: 'applied' }] },
      ],
    };
    expect(factorLabel(report, 'perf_bg_apps')).toBe('Background apps limited');
    expect(factorLabel(report, 'sec_uac')).toBe('sec_uac');
    expect(factorLabel(null, 'sec_uac')).toBe('sec_uac');
  });
});
