// The crash log's reports: reading them and clearing them.
import { call } from './commands';

/** One report of `list_crash_reports` (newest first, at most 30). */
export interface CrashReport {
  ts: number;
  version: string;
  process: string;
  message: string;
  location: string;
  thread: string;
}

export const listCrashReports = () => call('list_crash_reports');
export const clearCrashReports = () => call('clear_crash_reports');
