// The reply of the update drift check and the banner's wording of it.
import type { DriftCheckResult } from '../../api/drift_watch';
import { fillPlaceholders, type UiTexts } from '../../i18n';

export type { DriftCheckResult };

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
