// The cleanup targets: their list, a preview of what one holds, and running one whole or for
// chosen items.
import { call } from './commands';

export interface CleanupTarget {
  id: string;
  name: string;
  description: string;
  requires_admin: boolean;
}

/** One direct entry of a target's folder; `is_dir` is false for links and junctions. */
export interface PreviewItem {
  name: string;
  is_dir: boolean;
  bytes: number;
}

/** The answer of `preview_cleanup`: at most 500 items, largest first; totals over all. */
export interface CleanupPreview {
  items: PreviewItem[];
  total_bytes: number;
  item_count: number;
  truncated: boolean;
  accessible: boolean;
}

/** The answer of `run_cleanup` and `run_cleanup_selected`. */
export interface CleanupResult {
  freed_bytes: number;
  deleted_count: number;
  skipped_count: number;
}

export const listCleanupTargets = () => call('list_cleanup_targets');
export const previewCleanup = (id: string) => call('preview_cleanup', { id });
export const runCleanup = (id: string) => call('run_cleanup', { id });
export const runCleanupSelected = (id: string, names: string[]) => call('run_cleanup_selected', { id, names });
