// The cleanup targets: their list, and running one whole or for chosen items.
import { call } from './commands';

export interface CleanupTarget {
  id: string;
  name: string;
  description: string;
  requires_admin: boolean;
}

/** The answer of `run_cleanup` and `run_cleanup_selected`. */
export interface CleanupResult {
  freed_bytes: number;
  deleted_count: number;
  skipped_count: number;
}

export const listCleanupTargets = () => call('list_cleanup_targets');
export const runCleanup = (id: string) => call('run_cleanup', { id });
export const runCleanupSelected = (id: string, names: string[]) => call('run_cleanup_selected', { id, names });
