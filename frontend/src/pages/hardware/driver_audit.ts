// The driver audit as the back end answers it, the copy kept in local storage, and the store
// that keeps the last audit for as long as the interface stays loaded.
import { driverAudit, type DriverAudit, type DriverAuditEntry, type DriverScanProgress } from '../../api/drivers';
import { readStored, removeStored, writeStored } from '../../prefs/local_store';
import { STORAGE_KEYS } from '../../prefs/storage_keys';

export type { DriverAudit, DriverAuditEntry, DriverScanProgress, DriverTier } from '../../api/drivers';

export const DRIVER_SCAN_PROGRESS_EVENT = 'driver-scan-progress';

const TIERS: readonly string[] = ['current', 'aging', 'stale'];

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isCount(value: unknown): value is number {
  return Number.isSafeInteger(value) && (value as number) >= 0;
}

function isEntry(value: unknown): value is DriverAuditEntry {
  if (!isRecord(value)) return false;
  const url = value.vendor_url;
  return (
    typeof value.device === 'string' &&
    typeof value.version === 'string' &&
    typeof value.date === 'string' &&
    isCount(value.age_days) &&
    typeof value.class === 'string' &&
    typeof value.provider === 'string' &&
    typeof value.tier === 'string' &&
    TIERS.includes(value.tier) &&
    (url === null || typeof url === 'string')
  );
}

/**
 * Whether a stored value has the form of an audit in every field the cards read. The store
 * can hold anything (an older build, a hand edit), and a wrong shape would break the page.
 */
export function isDriverAudit(value: unknown): value is DriverAudit {
  return (
    isRecord(value) &&
    Array.isArray(value.entries) &&
    value.entries.every(isEntry) &&
    isCount(value.excluded_inbox) &&
    isCount(value.total_scanned) &&
    isCount(value.classes_scanned)
  );
}

export interface CachedDriverAudit {
  audit: DriverAudit;
  at: Date;
}

/**
 * The stored audit, or null. Text that is no JSON is removed; a stored value whose time or
 * audit is unreadable is left alone (the next audit replaces it) and counts as nothing.
 */
export function readDriverAuditCache(): CachedDriverAudit | null {
  const text = readStored(STORAGE_KEYS.driverAudit);
  if (text === null) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    removeStored(STORAGE_KEYS.driverAudit);
    return null;
  }
  if (!isRecord(parsed) || typeof parsed.at !== 'string') return null;
  const at = new Date(parsed.at);
  if (Number.isNaN(at.getTime())) return null;
  if (!isDriverAudit(parsed.audit)) return null;
  return { audit: parsed.audit, at };
}

/** Stores the audit with its time; a refused write is ignored by the store. */
export function writeDriverAuditCache(audit: DriverAudit, at: Date): void {
  writeStored(STORAGE_KEYS.driverAudit, JSON.stringify({ audit, at: at.toISOString() }));
}

/** The last audit of the driver age card, shared by all its mounts. */
export const driverAuditMemo: { audit: DriverAudit | null; at: Date | null; loaded: boolean } = {
  audit: null,
  at: null,
  loaded: false,
};

/** Reads the stored audit into the memo the first time only. */
export function loadDriverAuditMemo(): void {
  if (driverAuditMemo.loaded) return;
  driverAuditMemo.loaded = true;
  const cached = readDriverAuditCache();
  driverAuditMemo.audit = cached?.audit ?? null;
  driverAuditMemo.at = cached?.at ?? null;
}

/** For tests: forget the memo as a fresh load of the interface would. */
export function resetDriverAuditMemoForTesting(): void {
  driverAuditMemo.audit = null;
  driverAuditMemo.at = null;
  driverAuditMemo.loaded = false;
}

/**
 * Runs the audit and keeps its answer in the memo and the store before handing it back,
 * so an audit that ends after its card was unmounted is still there on the next visit.
 */
export async function runDriverAudit(): Promise<CachedDriverAudit> {
  const audit = await driverAudit();
  const at = new Date();
  driverAuditMemo.audit = audit;
  driverAuditMemo.at = at;
  writeDriverAuditCache(audit, at);
  return { audit, at };
}

/** The whole-number percentage of a progress payload; 0 before the first one or for total 0. */
export function progressPercent(progress: DriverScanProgress | null): number {
  if (progress === null || !(progress.total > 0)) return 0;
  return Math.round((progress.done / progress.total) * 100);
}
