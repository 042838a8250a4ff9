// Other programs' caches: measured with a progress event per catalogue entry, and deleted for
// good.
import { call } from './commands';

export interface AppCacheItem {
  id: string;
  category: string;
  name: string;
  bytes: number;
  files: number;
  blocked_by: string;
}

/** The payload of `app-cache-progress`: the entry about to be measured. */
export interface AppCacheProgress {
  id: string;
  index: number;
  total: number;
}

export interface AppCacheCleanResult {
  freed_bytes: number;
  deleted: number;
  skipped: number;
}

export const APP_CACHE_PROGRESS_EVENT = 'app-cache-progress';

export const scanAppCaches = () => call('scan_app_caches');
export const cleanAppCaches = (ids: string[]) => call('clean_app_caches', { ids });
