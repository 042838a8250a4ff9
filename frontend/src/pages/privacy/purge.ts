// The line that reports a standby-list purge.
import type { PurgeResult } from '../../api/system';
import { fillPlaceholders, type UiTexts } from '../../i18n';

/** "Freed 100 MB — 5100 MB now free"; less free memory afterwards reads as 0 freed. */
export function purgeResultText(s: UiTexts, result: PurgeResult): string {
  return fillPlaceholders(s.zeroTrace.purgeResult, {
    freed: Math.max(result.free_after_mb - result.free_before_mb, 0),
    after: result.free_after_mb,
  });
}
