// The standby-list purge's reply and the line that reports it.
import { fillPlaceholders, type UiTexts } from '../../i18n';

/** The reply of `purge_standby_memory`: available memory in whole MiB around the purge. */
export interface PurgeResult {
  free_before_mb: number;
  free_after_mb: number;
}

/** "Freed 100 MB — 5100 MB now free"; less free memory afterwards reads as 0 freed. */
export function purgeResultText(s: UiTexts, result: PurgeResult): string {
  return fillPlaceholders(s.zeroTrace.purgeResult, {
    freed: Math.max(result.free_after_mb - result.free_before_mb, 0),
    after: result.free_after_mb,
  });
}
