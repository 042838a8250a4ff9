// The browsers found on this PC with the size of their caches, and clearing one of them.
import { call } from './commands';

/** One browser the back end found; `running` browsers are refused. */
export interface BrowserCacheEntry {
  id: string;
  name: string;
  running: boolean;
  cache_bytes: number;
  cookies_bytes: number;
}

export interface BrowserCleanupResult {
  freed_bytes: number;
}

export const listBrowserCleanup = () => call('list_browser_cleanup');
export const runBrowserCleanup = (id: string) => call('run_browser_cleanup', { id });
