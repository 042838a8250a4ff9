// The live processor and memory samples: `system_stats` at once and then every 1200 ms,
// the newest 48 kept. A failed request adds nothing, so the title bar never shows a
// reading the back end did not give.
import { useEffect, useState } from 'react';
import { systemStats, type SystemStats } from '../api/system';
import { replyGuard } from '../lib/hooks/reply_guard';
import type { Sample } from './types';

export const SAMPLE_PERIOD_MS = 1200;
export const MAX_SAMPLES = 48;

export function sampleFromStats(stats: Pick<SystemStats, 'cpu_usage' | 'ram_used' | 'ram_total'>): Sample {
  return {
    cpu: typeof stats.cpu_usage === 'number' && Number.isFinite(stats.cpu_usage) ? stats.cpu_usage : null,
    ramUsed: stats.ram_used,
    ramTotal: stats.ram_total,
  };
}

/** The list with `sample` appended, trimmed to the newest `MAX_SAMPLES`. */
export function appendSample(list: readonly Sample[], sample: Sample): Sample[] {
  const next = [...list, sample];
  return next.length > MAX_SAMPLES ? next.slice(next.length - MAX_SAMPLES) : next;
}

/** The newest memory use in percent, or null when there is no sample or no total. */
export function ramPercent(sample: Sample | undefined): number | null {
  if (!sample || !(sample.ramTotal > 0)) return null;
  return (sample.ramUsed / sample.ramTotal) * 100;
}

export function useSystemSampler(): Sample[] {
  const [samples, setSamples] = useState<Sample[]>([]);
  useEffect(() => {
    const guard = replyGuard();
    const poll = () => {
      guard.follow(systemStats(), (stats) => setSamples((list) => appendSample(list, sampleFromStats(stats))));
    };
    poll();
    const timer = setInterval(poll, SAMPLE_PERIOD_MS);
    return () => {
      guard.cancel();
      clearInterval(timer);
    };
  }, []);
  return samples;
}
