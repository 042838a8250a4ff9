// The update drift watch: the check for applied tweaks that no longer hold, and the logon task
// that runs it.
import { call } from './commands';

/** What `check_update_drift` answers; the banner reads only the fields below. */
export interface DriftCheckResult {
  windowsUpdated: boolean;
  previousPatch: string | null;
  currentPatch: string;
  reverted: string[];
}

export const checkUpdateDrift = () => call('check_update_drift');
export const driftWatchEnabled = () => call('drift_watch_enabled');
/** Answers whether the watch is on afterwards. */
export const setDriftWatch = (enabled: boolean) => call('set_drift_watch', { enabled });
