// What the change ledger derives from the audit entries: which rows show, how they fall into
// days, which carry a revert button, and their dates in the interface language.
import type { AuditEntry } from '../../api/audit_log';
import type { LangCode } from '../../i18n';

/** Shown for a date or time that lies outside what a date can hold. */
export const NO_DATE = '—';

function entryDate(ts: number): Date | null {
  const date = new Date(ts * 1000);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** The day an entry belongs to, in the default date form of `lang` ("1/5/2026"). */
export function dayKey(ts: number, lang: LangCode): string {
  return entryDate(ts)?.toLocaleDateString(lang) ?? NO_DATE;
}

/** The heading of a day ("Mon, January 5, 2026"). */
export function dayHeading(ts: number, lang: LangCode): string {
  return (
    entryDate(ts)?.toLocaleDateString(lang, { weekday: 'short', day: 'numeric', month: 'long', year: 'numeric' }) ??
    NO_DATE
  );
}

/** The time of an entry ("03:04:05 PM"), and its machine-readable form (none when invalid). */
export function entryTime(ts: number, lang: LangCode): { text: string; iso: string | null } {
  const date = entryDate(ts);
  if (date === null) return { text: NO_DATE, iso: null };
  return {
    text: date.toLocaleTimeString(lang, { hour: '2-digit', minute: '2-digit', second: '2-digit' }),
    iso: date.toISOString(),
  };
}

export function failedCount(entries: readonly AuditEntry[]): number {
  return entries.filter((entry) => !entry.success).length;
}

export function shownEntries(entries: readonly AuditEntry[], failedOnly: boolean): AuditEntry[] {
  return failedOnly ? entries.filter((entry) => !entry.success) : [...entries];
}

export interface DayGroup {
  key: string;
  heading: string;
  entries: AuditEntry[];
}

/** Consecutive entries of one day under one heading, in the order given. */
export function groupByDay(entries: readonly AuditEntry[], lang: LangCode): DayGroup[] {
  const groups: DayGroup[] = [];
  for (const entry of entries) {
    const key = dayKey(entry.ts, lang);
    const last = groups.at(-1);
    if (last !== undefined && last.key === key) last.entries.push(entry);
    else groups.push({ key, heading: dayHeading(entry.ts, lang), entries: [entry] });
  }
  return groups;
}

/** Only a successful application of a tweak that is applied now can be undone from its row. */
export function canRevert(entry: AuditEntry, appliedIds: ReadonlySet<string>): boolean {
  return entry.success && entry.action === 'tweak-applied' && appliedIds.has(entry.target);
}

/** Whether the target names a tweak, so that it is shown by the tweak's name. */
export function targetIsTweak(entry: AuditEntry): boolean {
  return entry.action.startsWith('tweak-');
}
