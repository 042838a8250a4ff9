// The rules of the download pages card: which drivers can be acted on, which pages a
// selection opens, and opening them a bounded number at a time.
import type { DriverAuditEntry } from './driver_audit';
import { distinct } from './driver_list';

/** Pages opened per press, so one click never floods the browser. */
export const PAGES_PER_PRESS = 10;

/** Ageing or stale drivers whose vendor has a known page, in the audit's order. */
export function actionableRows(entries: readonly DriverAuditEntry[] | undefined): DriverAuditEntry[] {
  return (entries ?? []).filter(
    (entry) => entry.vendor_url !== null && (entry.tier === 'aging' || entry.tier === 'stale'),
  );
}

/**
 * Whether every actionable device is picked. Rows may share a device name, so the devices
 * are counted once each; counting rows would leave "Select all" unable to clear.
 */
export function allDevicesSelected(rows: readonly DriverAuditEntry[], selected: ReadonlySet<string>): boolean {
  const devices = distinct(rows.map((row) => row.device));
  return devices.length > 0 && devices.every((device) => selected.has(device));
}

/** The distinct pages of the picked rows, in the order of their first row. */
export function pagesToOpen(rows: readonly DriverAuditEntry[], selected: ReadonlySet<string>): string[] {
  return distinct(rows.filter((row) => selected.has(row.device)).map((row) => row.vendor_url as string));
}

export function toggleDevice(selected: ReadonlySet<string>, device: string): Set<string> {
  const next = new Set(selected);
  if (!next.delete(device)) next.add(device);
  return next;
}

export function toggleAllDevices(rows: readonly DriverAuditEntry[], selected: ReadonlySet<string>): Set<string> {
  return allDevicesSelected(rows, selected) ? new Set() : new Set(rows.map((row) => row.device));
}

export interface OpenedPages {
  /** Pages handed to the opener this press. */
  opened: number;
  /** Pages the selection held. */
  total: number;
  /** The selection afterwards: without the rows just served when some pages are left. */
  selected: Set<string>;
}

/**
 * Opens up to PAGES_PER_PRESS pages one after the other; a page that fails to open is
 * skipped. When pages are left over, the rows just served leave the selection so the next
 * press goes on with the rest.
 */
export async function openPages(
  rows: readonly DriverAuditEntry[],
  selected: ReadonlySet<string>,
  open: (url: string) => Promise<void>,
): Promise<OpenedPages> {
  const pages = pagesToOpen(rows, selected);
  const batch = pages.slice(0, PAGES_PER_PRESS);
  for (const url of batch) {
    await open(url).catch(() => undefined);
  }
  if (pages.length <= PAGES_PER_PRESS) {
    return { opened: batch.length, total: pages.length, selected: new Set(selected) };
  }
  const served = new Set(batch);
  const rest = new Set(selected);
  for (const row of rows) {
    if (served.has(row.vendor_url as string)) rest.delete(row.device);
  }
  return { opened: batch.length, total: pages.length, selected: rest };
}

/** The age chip of this card: whole years, half up. */
export function ageInYears(days: number): string {
  return `${Math.round(days / 365)}y`;
}
