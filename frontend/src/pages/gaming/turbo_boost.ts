// The processor boost panel's rules: the readout, the clock line, the measured gain and the
// dial's easing.
import type { CpuBenchmarkResult } from '../../api/health';
import { fillPlaceholders, type UiTexts } from '../../i18n';

/** The panel's `system_stats` poll, in ms. */
export const LOAD_POLL_MS = 1200;
/** The benchmark budget of each measurement, in ms. */
export const MEASURE_BUDGET_MS = 900;
/** Steps of a glide, in ms. */
export const GLIDE_STEP_MS = 16;

export const clampLoad = (load: number | null) => (load === null || Number.isNaN(load) ? 0 : Math.min(100, Math.max(0, load)));

/** Cubic ease-out of the progress `p` (0 to 1). */
export const easeOutCubic = (p: number) => 1 - (1 - p) ** 3;

/** After's score over before's, when both exist and before's is above 0. */
export function measuredGain(before: CpuBenchmarkResult | null, after: CpuBenchmarkResult | null): number | null {
  if (before === null || after === null || before.score <= 0) return null;
  return after.score / before.score;
}

/** What the readout says while not busy. */
export function readoutText(s: UiTexts, gain: number | null, applied: boolean): string {
  const texts = s.turboBoost;
  if (gain !== null) {
    const factor = gain.toFixed(2);
    if (gain >= 1.03) return fillPlaceholders(texts.gainMeasured, { factor });
    if (gain >= 1.005) return fillPlaceholders(texts.gainSlight, { factor });
    return texts.gainAtCeiling;
  }
  return applied ? texts.ceilingUnlocked : texts.ceilingLocked;
}

/** "4.70 GHz · Default mode". */
export function clockLine(s: UiTexts, maxMhz: number, applied: boolean): string {
  const mode = applied ? s.turboBoost.modeAggressive : s.turboBoost.modeDefault;
  return `${(maxMhz / 1000).toFixed(2)} GHz · ${mode}`;
}
