// The reply of the update drift check and the banner's wording of it.
import { fillPlaceholders, type UiTexts } from '../../i18n';

/** What `check_update_drift` answers; the banner reads only the fields below. */
export interface DriftCheckResult {
  windowsUpdated: boolean;
  previousPatch: string | null;
  currentPatch: string;
  reverted: string[];
}

export interface DriftBannerTexts {
  title: string;
  body: string;
  button: string;
}

/** Worded by whether Windows was updated since the last check, and by one tweak or many. */
export function driftBannerTexts(s: UiTexts, result: DriftCheckResult): DriftBannerTexts {
  const count = result.reverted.length;
  const one = count === 1;
  const values = { patch: result.currentPatch, count };
  const body = result.windowsUpdated
    ? one
      ? s.drift.afterUpdateOne
      : s.drift.afterUpdateMany
    : one
      ? s.drift.noUpdateOne
      : s.drift.noUpdateMany;
  return {
    title: result.windowsUpdated ? s.drift.titleAfterUpdate : s.drift.titleNoUpdate,
    body: fillPlaceholders(body, values),
    button: one ? s.drift.reapplyOne : fillPlaceholders(s.drift.reapplyMany, values),
  };
}

/** The success notice of a re-apply of `count` tweaks. */
export function reappliedText(s: UiTexts, count: number): string {
  return count === 1 ? s.drift.reappliedOne : fillPlaceholders(s.drift.reappliedMany, { count });
}
