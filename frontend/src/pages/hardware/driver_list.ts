// The pure rules of the driver age card: age labels, tier colours, the list's search and
// how many rows it shows, and the choice of Windows Update titles.
import { fillPlaceholders, languageOf, type UiTexts } from '../../i18n';
import type { DriverAuditEntry } from './driver_audit';

/** Rows the list shows before "Show more" while no search text is typed. */
export const COLLAPSED_ROWS = 6;

/** "1 month" up to "11.5 years": years from 365 days on, else months of 30 days, at least 1. */
export function driverAgeText(days: number, s: UiTexts): string {
  const texts = s.hardware;
  if (days / 365 >= 1) {
    const years = Math.round((days * 10) / 365) / 10;
    const written = years.toLocaleString(languageOf(s) ?? 'en', { maximumFractionDigits: 1 });
    return fillPlaceholders(years === 1 ? texts.ageYear : texts.ageYears, { years: written });
  }
  const months = Math.max(1, Math.round(days / 30));
  return fillPlaceholders(months === 1 ? texts.ageMonth : texts.ageMonths, { months });
}

export interface TierStyle {
  border: string;
  text: string;
}

const TIER_STYLES: Readonly<Record<'stale' | 'aging' | 'current', TierStyle>> = {
  stale: { border: 'rgb(248 113 113 / 0.38)', text: '#fca5a5' },
  aging: { border: 'rgb(251 191 36 / 0.38)', text: '#fcd34d' },
  current: { border: 'rgb(52 211 153 / 0.30)', text: '#6ee7b7' },
};

/** The age chip's colours; any tier but "stale" and "aging" counts as current. */
export function tierStyle(tier: string): TierStyle {
  return tier === 'stale' || tier === 'aging' ? TIER_STYLES[tier] : TIER_STYLES.current;
}

/** Whether the row's device, provider and class contain the trimmed query, case aside. */
export function matchesDriverQuery(entry: DriverAuditEntry, query: string, lang?: string): boolean {
  const needle = query.trim().toLocaleLowerCase(lang);
  if (needle === '') return true;
  return `${entry.device} ${entry.provider} ${entry.class}`.toLocaleLowerCase(lang).includes(needle);
}

export interface DriverListView {
  rows: DriverAuditEntry[];
  matching: number;
  /** Whether the "Show more" / "Show less" link shows. */
  toggle: boolean;
}

/** The rows to draw: all matches while searching or expanded, else the first six. */
export function driverListView(
  entries: readonly DriverAuditEntry[],
  query: string,
  showAll: boolean,
  lang?: string,
): DriverListView {
  const matches = entries.filter((entry) => matchesDriverQuery(entry, query, lang));
  const collapsed = query === '' && !showAll;
  return {
    rows: collapsed ? matches.slice(0, COLLAPSED_ROWS) : matches,
    matching: matches.length,
    toggle: query === '' && entries.length > COLLAPSED_ROWS,
  };
}

/** The choice with `title` added at its end, or taken out when it is there. */
export function toggleTitle(selected: readonly string[], title: string): string[] {
  return selected.includes(title) ? selected.filter((t) => t !== title) : [...selected, title];
}

/** Whether every offered title is chosen. */
export function allTitlesChosen(selected: readonly string[], titles: readonly string[]): boolean {
  return titles.every((title) => selected.includes(title));
}

/** None when every title is chosen, else all of them (those already chosen keep their place). */
export function toggleAllTitles(selected: readonly string[], titles: readonly string[]): string[] {
  if (allTitlesChosen(selected, titles)) return [];
  return [...selected, ...distinct(titles).filter((title) => !selected.includes(title))];
}

export function distinct<T>(values: readonly T[]): T[] {
  return [...new Set(values)];
}
