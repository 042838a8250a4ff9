// When the last quick scan completed, kept across restarts. A record that is not exactly
// right (bad JSON, a missing or wrongly typed field, a time in the future) counts as none.
import { readStored, writeStored } from './local_store';
import { STORAGE_KEYS } from './storage_keys';

export interface LastScanRecord {
  /** When the scan completed, in ms since 1970 by the web view's clock. */
  at: number;
  /** The per-tweak advice was unavailable during that scan. */
  partial: boolean;
}

/** The stored text read as a record (only `at` and `partial` kept), or null. */
export function parseLastScanRecord(text: string | null, now: number = Date.now()): LastScanRecord | null {
  if (text === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null) return null;
  const { at, partial } = value as Record<string, unknown>;
  if (typeof at !== 'number' || !Number.isFinite(at) || at <= 0 || at > now) return null;
  if (typeof partial !== 'boolean') return null;
  return { at, partial };
}

export function storedLastScan(): LastScanRecord | null {
  return parseLastScanRecord(readStored(STORAGE_KEYS.lastScan));
}

/** Stores the record as compact JSON, `at` before `partial`; a refused write is ignored. */
export function saveLastScan(record: LastScanRecord): void {
  writeStored(STORAGE_KEYS.lastScan, JSON.stringify({ at: record.at, partial: record.partial }));
}
