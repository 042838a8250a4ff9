// The health panel's rules over scores: verdict words, colour bands, the factor bars, the
// gauge's geometry, the count-up's easing and the trend line.
import type { HealthReport } from '../../api/health';

export type VerdictKey = 'excellent' | 'good' | 'fair' | 'needsWork';
export type Verdicts = Record<VerdictKey, string>;

export function verdictKey(score: number): VerdictKey {
  if (score >= 85) return 'excellent';
  if (score >= 65) return 'good';
  if (score >= 45) return 'fair';
  return 'needsWork';
}

export const verdictFor = (verdicts: Verdicts, score: number) => verdicts[verdictKey(score)];

export type BandName = 'emerald' | 'amber' | 'orange' | 'rose';

export interface ScoreBand {
  name: BandName;
  /** The colour of lines and arcs drawn in this band. */
  line: string;
}

const BANDS: readonly (ScoreBand & { from: number })[] = [
  { from: 85, name: 'emerald', line: '#34d399' },
  { from: 65, name: 'amber', line: '#fbbf24' },
  { from: 45, name: 'orange', line: '#fb923c' },
  { from: -Infinity, name: 'rose', line: '#fb7185' },
];

/** The band of `score`; its text colour and badge style are the band's classes in the sheet. */
export function scoreBand(score: number): ScoreBand {
  const band = BANDS.find((b) => score >= b.from)!;
  return { name: band.name, line: band.line };
}

export type FactorTone = 'full' | 'none' | 'partial';

/** A factor's bar: its fill width in per cent of the track (at least 4) and its colour. */
export function factorBar(earned: number, max: number): { width: number; tone: FactorTone } {
  const ratio = max === 0 ? 0 : earned / max;
  const tone: FactorTone = ratio >= 1 ? 'full' : ratio <= 0 ? 'none' : 'partial';
  return { width: Math.max(4, ratio * 100), tone };
}

/** The label of the first factor with `id` in the shown report, else the id itself. */
export function factorLabel(report: HealthReport | null, id: string): string {
  for (const category of report?.categories ?? []) {
    const factor = category.factors.find((f) => f.id === id);
    if (factor) return factor.label;
  }
  return id;
}

export const GAUGE_TICKS = 40;

/** Tick `i`'s angle in degrees, clockwise from the positive x axis: a 240° arc open below. */
export const tickAngle = (i: number) => -210 + (240 * i) / (GAUGE_TICKS - 1);

/** How many ticks the shown value lights, from the left. */
export const litTicks = (shown: number) => Math.round((shown * GAUGE_TICKS) / 100);

/** Lit tick `i`'s hue: a ramp from red through orange and yellow to green. */
export const tickHue = (i: number) => (350 + (130 * i) / (GAUGE_TICKS - 1)) % 360;

/** The needle's angle for the shown value: -210° at 0, 30° at 100. */
export const needleAngle = (shown: number) => -210 + shown * 2.4;

/** The count-up's value after `elapsed` of `duration` ms: a cubic ease-out from 0 to `target`. */
export function countUpValue(target: number, elapsed: number, duration: number): number {
  const t = duration <= 0 ? 1 : Math.min(1, Math.max(0, elapsed / duration));
  return Math.round(target * (1 - (1 - t) ** 3));
}

const TREND_POINTS = 30;

/**
 * The trend line's points in its 168 × 34 area ("x,y" with one decimal, joined by blanks): the
 * newest 30 values scaled between their own lowest (y 30) and highest (y 4). Empty below two
 * values.
 */
export function trendPoints(values: readonly number[]): string {
  const shown = values.slice(-TREND_POINTS);
  const n = shown.length;
  if (n < 2) return '';
  const low = Math.min(...shown);
  const range = Math.max(1, Math.max(...shown) - low);
  return shown
    .map((value, k) => {
      const x = (k / (n - 1)) * 164 + 2;
      const y = 30 - ((value - low) / range) * 26;
      return `${x.toFixed(1)},${y.toFixed(1)}`;
    })
    .join(' ');
}

/** A signed whole number as the change texts write it: "+4", "-3", "0". */
export const signed = (n: number) => (n > 0 ? `+${n}` : String(n));

/** A contribution to the overall score with one decimal and its sign ("+0.1", "-0.6"). */
export function signedOneDecimal(x: number): string {
  const text = x.toFixed(1);
  if (/^-0\.0$/.test(text)) return '0.0';
  return x > 0 ? `+${text}` : text;
}
