// The thermal card's rules: the polling interval, the temperature bands and the per-card
// history of the readings.
import type { GpuReading } from '../../api/thermal';
import type { UiTexts } from '../../i18n';

/** Interval of the `thermal_report` poll, in ms. */
export const THERMAL_POLL_MS = 2000;
/** Lower bound of the hot band. */
export const HOT_TEMP_C = 84;
/** A history whose loaded samples all stay below this is better than expected. */
export const COOL_UNDER_LOAD_C = 65;
/** GPU usage, in percent, from which a sample counts as loaded. */
export const LOADED_PCT = 30;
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

/** The band word of a temperature, on the unrounded value. */
export function tempWord(tempC: number, s: UiTexts): string {
  if (tempC >= HOT_TEMP_C) return s.hardware.tempHot;
  if (tempC >= 72) return s.hardware.tempWarm;
  if (tempC >= 50) return s.hardware.tempGood;
  return s.hardware.tempCool;
}

/** MiB as GB to one decimal, a trailing ".0" not shown. */
export const formatGb = (mb: number) => String(Math.round((mb / 1024) * 10) / 10);

/** Whole minutes and the seconds left, each at least two digits: 61 is "01:01". */
export function formatWatchTime(seconds: number): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${pad(Math.floor(seconds / 60))}:${pad(seconds % 60)}`;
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

export type Verdict = 'risky' | 'better' | 'normal' | 'idle';

/**
 * The verdict on a card's recent samples: risky once any reached the hot band; idle until 5
 * samples were loaded; better when every loaded one stayed cool; else normal.
 */
export function classifySession(samples: readonly SessionSample[]): Verdict {
  if (samples.length === 0) return 'idle';
  if (Math.max(...samples.map((sample) => sample.tempC)) >= HOT_TEMP_C) return 'risky';
  const loaded = samples.filter((sample) => (sample.loadPct ?? 0) >= LOADED_PCT);
  if (loaded.length < 5) return 'idle';
  return Math.max(...loaded.map((sample) => sample.tempC)) < COOL_UNDER_LOAD_C ? 'better' : 'normal';
}

interface VerdictStyle {
  dot: string;
  outline: string;
  text: string;
}

const VERDICT_STYLES: Record<Verdict, VerdictStyle> = {
  risky: { dot: '#f87171', outline: 'color-mix(in srgb, #f87171 40%, transparent)', text: 'text-rose-300' },
  better: { dot: '#38bdf8', outline: 'color-mix(in srgb, #38bdf8 40%, transparent)', text: 'text-sky-300' },
  normal: { dot: '#34d399', outline: 'color-mix(in srgb, #34d399 35%, transparent)', text: 'text-emerald-300' },
  idle: { dot: '#6b7280', outline: 'var(--color-line)', text: 'text-ink-3' },
};

export const verdictStyle = (verdict: Verdict): VerdictStyle => VERDICT_STYLES[verdict];

export function verdictLabel(verdict: Verdict, s: UiTexts): string {
  const texts = s.hardware;
  return { risky: texts.verdictRisky, better: texts.verdictBetter, normal: texts.verdictNormal, idle: texts.verdictIdle }[
    verdict
  ];
}

export function verdictHint(verdict: Verdict, s: UiTexts): string {
  const texts = s.hardware;
  return {
    risky: texts.verdictRiskyHint,
    better: texts.verdictBetterHint,
    normal: texts.verdictNormalHint,
    idle: texts.verdictIdleHint,
  }[verdict];
}

/** Lit segments of the 34 of the gauge: 30 °C or below none, 100 °C or above all. */
export function litSegments(tempC: number): number {
  const clamped = Math.min(Math.max(tempC, 30), 100);
  return Math.round(((clamped - 30) / 70) * 34);
}

/** Trace points [x, y] in a 560 × 44 box, 60 samples across, the span at least 6 degrees. */
export function tracePoints(samples: readonly number[]): [number, number][] {
  const lo = Math.min(...samples);
  const hi = Math.max(...samples);
  const mid = (lo + hi) / 2;
  const span = Math.max(6, hi - lo);
  const top = mid + span / 2;
  const bottom = mid - span / 2;
  const oneDecimal = (value: number) => Math.round(value * 10) / 10;
  return samples.map((value, i) => [
    oneDecimal((i / (HISTORY_LENGTH - 1)) * 560),
    oneDecimal(44 - ((value - bottom) / (top - bottom)) * 44),
  ]);
}
