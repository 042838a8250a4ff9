// The one list of keys the front end keeps in the web view's storage. Every reader and writer
// names its key from here, so no two parts of the page can drift apart.
export const STORAGE_KEYS = {
  language: 'zintrel-lang',
  theme: 'zintrel-theme',
  ramAutoMinutes: 'zintrel-ram-auto',
  errorReports: 'zintrel-error-reports',
  /**
   * The account token: never written any more (the back end keeps a kept sign-in's token); a
   * value an earlier version left here is handed over at start and removed.
   */
  token: 'zintrel-token',
  /** The signed-in e-mail address: local storage for a kept sign-in, else session storage. */
  email: 'zintrel-email',
  /** Legacy profile picture: only read and removed, once taken over or discarded. */
  legacyAvatar: 'zintrel-avatar',
  driverAudit: 'zintrel-driver-audit',
  lastScan: 'zintrel-last-scan-v1',
  repairStepDurations: 'zintrel.repair.stepDurations',
} as const;

export type StorageKey = (typeof STORAGE_KEYS)[keyof typeof STORAGE_KEYS];
