// The cookie cleaner: per-browser counts against the keep-list, cleaning one browser with a
// backup first, undoing the last clean, and the keep-list itself.
import { call } from './commands';

export interface HostCount {
  host: string;
  count: number;
}

/** One browser whose cookie database was found and read. */
export interface CookieBrowserScan {
  id: string;
  name: string;
  running: boolean;
  total: number;
  protected: number;
  removable: number;
  top_removable: HostCount[];
}

export interface CookieCleanResult {
  removed: number;
  kept: number;
  cleaned: string[];
  skipped_running: string[];
}

export const scanCookies = () => call('scan_cookies');
export const cleanCookies = (browsers: string[]) => call('clean_cookies', { browsers });
export const restoreCookies = (browser: string) => call('restore_cookies', { browser });
export const cookieWhitelist = () => call('cookie_whitelist');
export const setCookieWhitelist = (entries: string[]) => call('set_cookie_whitelist', { entries });
/** Removes the stored keep-list, so the built-in one applies again. */
export const resetCookieWhitelist = () => call('reset_cookie_whitelist');
