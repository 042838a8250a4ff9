// The live system readings, this PC's profile and the memory tools.
import { call } from './commands';

/** A `system_stats` answer. `cpu_usage` is null when the back end had no finite value. */
export interface SystemStats {
  cpu_usage: number | null;
  cpu_name: string;
  /** Logical processors. */
  cpu_cores: number;
  ram_used: number;
  ram_total: number;
  /** The system drive's bytes; both 0 when it was not found. */
  disk_used: number;
  disk_total: number;
  os_name: string;
  uptime_secs: number;
}

/** The `system_profile` answer: what this PC is; a field the back end could not read is null. */
export interface SystemProfile {
  windows_version: string | null;
  windows_build: string | null;
  cpu: string | null;
  cpu_physical_cores: number | null;
  cpu_logical_cores: number | null;
  gpu: string | null;
  ram_total_bytes: number | null;
  system_disk: 'hdd' | 'ssd' | 'nvme' | 'unknown';
  form_factor: 'desktop' | 'laptop' | 'unknown';
  power_plan_guid: string | null;
  power_plan: string | null;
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

/** A `purge_standby_memory` answer: available memory in whole MiB around the purge. */
export interface PurgeResult {
  free_before_mb: number;
  free_after_mb: number;
}

export const systemStats = () => call('system_stats');
export const systemProfile = () => call('system_profile');
export const cleanRam = () => call('clean_ram');
export const purgeStandbyMemory = () => call('purge_standby_memory');
