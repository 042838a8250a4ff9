// The drive tools' records as the back end sends them.

export interface DriveInfo {
  letter: string;
  media_type: string;
  total_bytes: number;
  free_bytes: number;
  is_system: boolean;
}

export interface DiskHealth {
  drive: string;
  media_type: string;
  status: string;
}

export interface DiskOptResult {
  drive: string;
  media_type: string;
  summary: string;
}

/** The payload of `secure-defrag-progress`. */
export interface DefragProgress {
  phase: 'analyze' | 'optimize';
  drive: string;
  percent: number | null;
  line: string;
  done: boolean;
}

export interface DefragOutcome {
  drive: string;
  media_type: string;
  operation: 'defrag' | 'retrim';
  summary: string;
  analysis: string[];
}

/** The system drive, else the first one listed, else none. */
export function initialDrive(drives: readonly DriveInfo[]): string | null {
  return (drives.find((drive) => drive.is_system) ?? drives[0])?.letter ?? null;
}
