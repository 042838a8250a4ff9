// The thermal card's rules: the polling interval, the temperature bands and the per-card
// history of the readings.
import type { GpuReading } from '../../api/thermal';

/** Interval of the `thermal_report` poll, in ms. */
export const THERMAL_POLL_MS = 2000;
/** Lower bound of the hot band. */
export const HOT_TEMP_C = 84;
/** Entries each history list keeps: two minutes at one reply every 2000 ms. */
export const HISTORY_LENGTH = 60;

/** Nearest whole number, halves going up. */
export const roundHalfUp = (value: number) => Math.floor(value + 0.5);

/** The band colour of a temperature, on the unrounded value. */
export function tempColour(tempC: number): string {
  if (tempC >= HOT_TEMP_C) return '#f87171';
  if (tempC >= 72) return '#fbbf24';
  if (tempC >= 50) return '#34d399';
  return '#38bdf8';
}

export interface SessionSample {
  tempC: number;
  loadPct: number | null;
}

/** One card's readings: its temperatures, and each with the load it came with. */
export interface GpuHistory {
  trace: number[];
  session: SessionSample[];
}

export type GpuHistoryMap = ReadonlyMap<string, GpuHistory>;

const newest = <T>(list: T[]) => list.slice(-HISTORY_LENGTH);

/**
 * The history with one reply's cards added, keyed by name; a card without a temperature adds
 * nothing. Entries are never removed.
 */
export function withReadings(history: GpuHistoryMap, gpus: readonly GpuReading[]): GpuHistoryMap {
  const next = new Map(history);
  for (const gpu of gpus) {
    if (gpu.temp_c === null) continue;
    const entry = next.get(gpu.name) ?? { trace: [], session: [] };
    next.set(gpu.name, {
      trace: newest([...entry.trace, gpu.temp_c]),
      session: newest([...entry.session, { tempC: gpu.temp_c, loadPct: gpu.utilization_pct }]),
    });
  }
  return next;
}
