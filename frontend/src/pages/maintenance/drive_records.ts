// What the drive tools derive from the drive list.
import type { DriveInfo } from '../../api/maintenance';

export type { DefragOutcome, DefragProgress, DiskHealth, DiskOptResult, DriveInfo } from '../../api/maintenance';

/** The system drive, else the first one listed, else none. */
export function initialDrive(drives: readonly DriveInfo[]): string | null {
  return (drives.find((drive) => drive.is_system) ?? drives[0])?.letter ?? null;
}
