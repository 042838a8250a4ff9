// What the memory card shows, worked out from the shell's samples, the last clean and the
// automatic clean's status.
import { fillPlaceholders, formatBytes, type UiTexts } from '../../i18n';
import { sparklinePoints } from '../../lib/sparkline';
import { formatShortTime } from '../../lib/time';
import type { RamAutoStatus, Sample } from '../../shell/types';

export const TRACE_WIDTH = 560;
export const TRACE_HEIGHT = 48;

/** Memory in use in percent; 0 without a sample or without a total. */
export function memoryPercent(sample: Sample | undefined): number {
  if (!sample || !(sample.ramTotal > 0)) return 0;
  return (sample.ramUsed / sample.ramTotal) * 100;
}

export interface RamFigures {
  used: string;
  total: string;
  percent: string;
}

/** The newest sample's figures, a dash each without a sample. */
export function ramFigures(samples: readonly Sample[]): RamFigures {
  const newest = samples.at(-1);
  return {
    used: newest ? formatBytes(newest.ramUsed) : '—',
    total: newest ? formatBytes(newest.ramTotal) : '—',
    percent: `${Math.round(memoryPercent(newest))}%`,
  };
}

/** The trace's points over every sample; empty below two samples. */
export function ramTracePoints(samples: readonly Sample[]): string {
  return sparklinePoints(samples.map(memoryPercent), TRACE_WIDTH, TRACE_HEIGHT, 100);
}

/** The area under the trace, closed along the bottom edge; empty when there is no trace. */
export function ramTraceArea(points: string): string {
  if (points === '') return '';
  const firstX = points.slice(0, points.indexOf(','));
  return `${points} ${TRACE_WIDTH},${TRACE_HEIGHT} ${firstX},${TRACE_HEIGHT}`;
}

/** The outcome of a clean: what it freed, or that nothing was left to free. */
export function freedText(s: UiTexts, freedBytes: number): string {
  return freedBytes > 0 ? fillPlaceholders(s.ram.freed, { amount: formatBytes(freedBytes) }) : s.ram.freedNothing;
}

export interface AutoStatusLines {
  /** The due time, or that a clean is due now. */
  next: string;
  last: string | null;
  noneYet: string | null;
  failed: string | null;
}

/** The automatic clean's status lines as the card reads them at `clock`. */
export function autoStatusLines(s: UiTexts, auto: RamAutoStatus, clock: number): AutoStatusLines {
  const next =
    auto.next.getTime() <= clock
      ? s.ram.autoDue
      : fillPlaceholders(s.ram.autoNext, { time: formatShortTime(auto.next) });
  const last =
    auto.last === null
      ? null
      : fillPlaceholders(s.ram.autoLast, {
          time: formatShortTime(new Date(auto.last.at)),
          amount: formatBytes(auto.last.freedBytes),
        });
  return {
    next,
    last,
    noneYet: auto.last === null && auto.lastError === null ? s.ram.autoNoneYet : null,
    failed: auto.lastError === null ? null : fillPlaceholders(s.ram.autoFailed, { detail: auto.lastError }),
  };
}
