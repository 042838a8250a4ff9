// The four measurements of a baseline run and how two runs compare: shared by the health
// page's baseline block and the scan's before-and-after table. Labels and units are the same
// fixed English texts in every interface language.
import type { BaselineRun } from '../../api/health';

export interface BaselineMetric {
  label: string;
  field: keyof Omit<BaselineRun, 'ts'>;
  higherIsBetter: boolean;
  /** Written right after the value. */
  unit: string;
}

export const BASELINE_METRICS: readonly BaselineMetric[] = [
  { label: 'CPU', field: 'cpuScore', higherIsBetter: true, unit: '' },
  { label: 'Memory touch', field: 'memoryTouchMs', higherIsBetter: false, unit: ' ms' },
  { label: 'Disk write', field: 'diskWriteMs', higherIsBetter: false, unit: ' ms' },
  { label: 'Disk random read', field: 'diskRandomReadMs', higherIsBetter: false, unit: ' ms' },
];

export interface PercentChange {
  text: string;
  /** The change went the better way, or is too small to count. */
  good: boolean;
}

/** `x` rounded to a whole number, halves away from zero; never -0. */
export function roundHalfAwayFromZero(x: number): number {
  const magnitude = Math.round(Math.abs(x));
  return magnitude === 0 ? 0 : Math.sign(x) * magnitude;
}

/**
 * The signed whole percentage from `before` to `after` ("+10%", "-25%"), or "=" below half a
 * per cent either way; null when either value is not above 0 (nothing was measured).
 */
export function percentChange(before: number, after: number, higherIsBetter: boolean): PercentChange | null {
  if (!(before > 0) || !(after > 0)) return null;
  // Multiplying first keeps the ratio of whole measurements exact, so an exact half stays a half.
  const r = ((after - before) * 100) / before;
  if (Math.abs(r) < 0.5) return { text: '=', good: true };
  const good = higherIsBetter ? r > 0 : r < 0;
  return { text: `${r > 0 ? '+' : ''}${roundHalfAwayFromZero(r)}%`, good };
}
