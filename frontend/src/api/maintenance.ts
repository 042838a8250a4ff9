// The maintenance tools: the fixed drives, each one's health, Windows' optimiser, the secure
// defragmentation, and the DNS resolver cache's flush.
import { call } from './commands';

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

export const listDrives = () => call('list_drives_cmd');
export const diskHealth = (drive: string) => call('disk_health', { drive });
export const optimizeDisk = (drive: string) => call('optimize_disk', { drive });
/** Sends `secure-defrag-progress` events while it runs. */
export const secureDefrag = (drive: string) => call('secure_defrag', { drive });
export const flushDnsCache = () => call('flush_dns_cache');
