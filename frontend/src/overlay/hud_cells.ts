// What the overlay draws from one snapshot: its metric cells in order, their texts and colours,
// and the bottleneck chip. Pure functions of the snapshot, so the page only lays them out.
import type { Bottleneck, HudSnapshot } from '../api/overlay';

export interface HudCell {
  label: string;
  value: string;
  /** Drives the bar and the value's colour; null draws neither. */
  pct: number | null;
  /** Whether the full layout draws a bar. */
  bar: boolean;
  /** The value's minimum width in the compact layout, in CSS pixels. */
  reserve: number;
}

const DASH = '\u2014';

/** "12/32G" for 12288 of 32768 MiB; the used amount alone without a positive total. */
export function formatGigabytes(usedMb: number | null, totalMb: number | null): string {
  if (usedMb === null) return DASH;
  const used = Math.round(usedMb / 1024);
  if (totalMb === null || !(totalMb > 0)) return `${used}G`;
  return `${used}/${Math.round(totalMb / 1024)}G`;
}

export function barColour(pct: number): string {
  if (pct >= 85) return '#f87171';
  if (pct >= 60) return '#fbbf24';
  return '#34d399';
}

export const BOTTLENECK_CHIP: Record<Bottleneck, { text: string; colour: string }> = {
  cpu: { text: 'CPU BOUND', colour: '#fbbf24' },
  gpu: { text: 'GPU BOUND', colour: '#38bdf8' },
  balanced: { text: 'BALANCED', colour: 'rgba(255,255,255,0.55)' },
  idle: { text: 'IDLE', colour: 'rgba(255,255,255,0.3)' },
};

const rounded = (value: number | null, unit: string) => (value === null ? DASH : `${Math.round(value)}${unit}`);

const share = (used: number | null, total: number | null) =>
  used !== null && total !== null && total > 0 ? (used / total) * 100 : null;

export function hudCells(snapshot: HudSnapshot): HudCell[] {
  const cells: HudCell[] = [];
  const { fps } = snapshot;
  if (fps) {
    cells.push({ label: 'FPS', value: rounded(fps.fps, ''), pct: null, bar: false, reserve: 34 });
    if (fps.low1_fps !== null) {
      cells.push({ label: 'DROP', value: rounded(fps.low1_fps, ''), pct: null, bar: false, reserve: 34 });
    }
  }
  cells.push(
    { label: 'CPU', value: rounded(snapshot.cpu_pct, '%'), pct: snapshot.cpu_pct, bar: true, reserve: 30 },
    { label: 'GPU', value: rounded(snapshot.gpu_pct, '%'), pct: snapshot.gpu_pct, bar: true, reserve: 30 },
    { label: 'TEMP', value: rounded(snapshot.gpu_temp_c, '\u00b0'), pct: snapshot.gpu_temp_c, bar: true, reserve: 30 },
    {
      label: 'RAM',
      value: formatGigabytes(snapshot.ram_used_mb, snapshot.ram_total_mb),
      pct: share(snapshot.ram_used_mb, snapshot.ram_total_mb),
      bar: true,
      reserve: 48,
    },
    {
      label: 'VRAM',
      value: formatGigabytes(snapshot.vram_used_mb, snapshot.vram_total_mb),
      pct: share(snapshot.vram_used_mb, snapshot.vram_total_mb),
      bar: true,
      reserve: 48,
    },
  );
  return cells;
}

/** More than five cells make two rows, the first holding the larger half. */
export function hudRows<T>(cells: T[]): T[][] {
  if (cells.length <= 5) return [cells];
  const first = Math.ceil(cells.length / 2);
  return [cells.slice(0, first), cells.slice(first)];
}
