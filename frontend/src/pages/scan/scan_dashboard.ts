// The rules of the scan page's dashboard tiles: how full a drive looks, how long Windows has
// been up, and how a ledger entry reads.
import { fillPlaceholders, type UiTexts } from '../../i18n';
import { formatShortTime } from '../../lib/time';

/** Used shares of a drive from which its bar turns amber, then red. */
export const DRIVE_WARN_FRACTION = 0.85;
export const DRIVE_FULL_FRACTION = 0.95;
/** Days up from which the tile suggests a restart. */
export const LONG_UPTIME_DAYS = 7;

export type BarColour = 'red' | 'amber' | 'green';

export function driveBarColour(usedFraction: number): BarColour {
  if (usedFraction >= DRIVE_FULL_FRACTION) return 'red';
  if (usedFraction >= DRIVE_WARN_FRACTION) return 'amber';
  return 'green';
}

/** The used share of a drive; 0 for a drive that reports no size. */
export function usedFraction(totalBytes: number, freeBytes: number): number {
  return totalBytes > 0 ? (totalBytes - freeBytes) / totalBytes : 0;
}

/** "7d 0h" from a day on, else "5h 12min". */
export function formatUptime(s: UiTexts, seconds: number): string {
  const days = Math.floor(seconds / 86_400);
  const hours = Math.floor((seconds % 86_400) / 3_600);
  const minutes = Math.floor((seconds % 3_600) / 60);
  return days > 0
    ? fillPlaceholders(s.scan.dashUptimeDh, { days, hours })
    : fillPlaceholders(s.scan.dashUptimeHm, { hours, minutes });
}

type DashboardActionKey = keyof UiTexts['scan'] & `dashAct${string}`;

const DASHBOARD_ACTION_KEYS: Readonly<Record<string, DashboardActionKey>> = {
  'tweak-applied': 'dashActTweakApplied',
  'tweak-reverted': 'dashActTweakReverted',
  cleanup: 'dashActCleanup',
  'files-deleted': 'dashActFilesDeleted',
  'startup-change': 'dashActStartupChange',
  'disk-optimize': 'dashActDiskOptimize',
  'restore-point': 'dashActRestorePoint',
};

/** The tile's label of an audit action, else the action word as it was recorded. */
export function dashboardActionLabel(s: UiTexts, action: string): string {
  // Own keys only: an action named "constructor" must not reach the object's prototype.
  return Object.hasOwn(DASHBOARD_ACTION_KEYS, action) ? s.scan[DASHBOARD_ACTION_KEYS[action]] : action;
}

/** The entry's local time when it falls on today's local date, else its short local date. */
export function formatEntryTime(ts: number, now: Date = new Date()): string {
  const moment = new Date(ts * 1000);
  return moment.toDateString() === now.toDateString() ? formatShortTime(moment) : moment.toLocaleDateString();
}
