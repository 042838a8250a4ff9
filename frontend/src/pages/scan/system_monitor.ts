// The figures of the system monitor card, from one `system_stats` reply.
import { fillPlaceholders, type UiTexts } from '../../i18n';

const GIB = 1024 ** 3;

/** A percentage held to 0…100; anything that is not a finite number counts as 0. */
export function clampPercent(value: number | null): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return 0;
  return Math.min(Math.max(value, 0), 100);
}

/** A gauge's colour, of the clamped value before it is rounded for its text. */
export function usageColour(percent: number): string {
  if (percent >= 85) return '#f87171';
  if (percent >= 60) return '#fbbf24';
  return '#34d399';
}

/** `used` of `total` in percent, 0 without a total. */
export function sharePercent(used: number, total: number): number {
  return total > 0 ? (used / total) * 100 : 0;
}

/** "7.9 / 15.9 GB": both in GiB with one decimal. */
export function formatGbPair(used: number, total: number): string {
  return `${(used / GIB).toFixed(1)} / ${(total / GIB).toFixed(1)} GB`;
}

/** "25h 1m": whole hours, not wrapped at a day, and the minutes left over. */
export function uptimeText(s: UiTexts, seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  return fillPlaceholders(s.systemMonitor.uptimeValue, {
    hours: Math.floor(whole / 3600),
    minutes: Math.floor((whole % 3600) / 60),
  });
}
