// The one list of keys the front end keeps in the web view's local storage. Every reader
// and writer names its key from here, so no two parts of the page can drift apart.
export const STORAGE_KEYS = {
  language: 'zintrel-lang',
  theme: 'zintrel-theme',
  ramAutoMinutes: 'zintrel-ram-auto',
  errorReports: 'zintrel-error-reports',
  /** Legacy profile picture: only read and removed, once taken over or discarded. */
  legacyAvatar: 'zintrel-avatar',
  driverAudit: 'zintrel-driver-audit',
  lastScan: 'zintrel-last-scan-v1',
  repairStepDurations: 'zintrel.repair.stepDurations',
} as const;

export type StorageKey = (typeof STORAGE_KEYS)[keyof typeof STORAGE_KEYS];
