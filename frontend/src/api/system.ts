// The live system readings and the memory clean.
import { call } from './commands';

/** The fields of a `system_stats` answer the sampler reads. */
export interface SystemStats {
  cpu_usage: number | null;
  ram_used: number;
  ram_total: number;
}

/** The fields of a `clean_ram` answer. */
export interface RamCleanResult {
  freed_bytes: number;
  trimmed_processes: number;
  skipped_processes: number;
  ram_used_before: number;
  ram_used_after: number;
  ram_total: number;
}

export const systemStats = () => call('system_stats');
export const cleanRam = () => call('clean_ram');
