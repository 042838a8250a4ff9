import { describe, expect, it } from 'vitest';
import { appendSample, MAX_SAMPLES, ramPercent, sampleFromStats } from './system_sampler';
import type { Sample } from './types';

describe('system samples', () => {
  it('keep the newest 48 of 60, oldest first', () => {
    let list: Sample[] = [];
    for (let i = 0; i < 60; i += 1) list = appendSample(list, { cpu: i, ramUsed: i, ramTotal: 100 });
    expect(list).toHaveLength(MAX_SAMPLES);
    expect([list[0].cpu, list.at(-1)?.cpu]).toEqual([12, 59]);
  });

  it.each([
    [{ cpu_usage: null, ram_used: 2, ram_total: 8 }, null, 25],
    [{ cpu_usage: 37.5, ram_used: 1, ram_total: 0 }, 37.5, null],
  ])('read %j as processor %s and memory %s', (stats, cpu, ram) => {
    const sample = sampleFromStats(stats);
    expect([sample.cpu, ramPercent(sample)]).toEqual([cpu, ram]);
  });
});
