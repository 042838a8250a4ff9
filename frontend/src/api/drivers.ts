// The drivers: the audit of their ages, Windows Update's driver updates, and the restart that
// installing may ask for.
import { call } from './commands';

export type DriverTier = 'current' | 'aging' | 'stale';

export interface DriverAuditEntry {
  device: string;
  version: string;
  date: string;
  age_days: number;
  class: string;
  provider: string;
  tier: DriverTier;
  vendor_url: string | null;
  important: boolean;
}

export interface DriverAudit {
  entries: DriverAuditEntry[];
  excluded_inbox: number;
  total_scanned: number;
  classes_scanned: number;
}

/** The payload of `driver-scan-progress`; the closing event has an empty class. */
export interface DriverScanProgress {
  done: number;
  total: number;
  class: string;
}

export interface DriverUpdate {
  title: string;
  size_mb: number | null;
}

export interface DriverUpdateSearch {
  updates: DriverUpdate[];
  error: string | null;
}

export interface InstallOutcome {
  installed: number;
  failed: number;
  reboot_required: boolean;
}

export const driverAudit = () => call('driver_audit');
export const searchDriverUpdates = () => call('search_driver_updates');
export const installDriverUpdates = (titles: string[]) => call('install_driver_updates', { titles });
export const rebootPending = () => call('reboot_pending');
export const rebootNow = () => call('reboot_now');
