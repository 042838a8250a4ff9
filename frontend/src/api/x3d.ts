// The processor's core dies and pinning a process to one of them. An affinity mask with a
// processor from 53 up does not fit a number exactly, so the host reads it as a bigint
// (host/exact_json.ts); either way a mask is sent back exactly as it was read.
import { call } from './commands';

export type AffinityMask = number | bigint;

/** One die: the logical processors that share one level-3 cache. */
export interface CcdInfo {
  index: number;
  mask: AffinityMask;
  logical_count: number;
  l3_bytes: number;
}

export type X3dStatus = 'ready' | 'single_die' | 'uniform_cache' | 'unavailable';

/** An `x3d_report` answer; `vcache_ccd` names the die with the largest cache when "ready". */
export interface X3dReport {
  cpu: string;
  ccds: CcdInfo[];
  vcache_ccd: number | null;
  status: X3dStatus;
}

/** One of the busiest processes; `affinity` is null when it could not be read. */
export interface X3dProcess {
  pid: number;
  name: string;
  cpu_pct: number;
  memory_bytes: number;
  affinity: AffinityMask | null;
}

export const x3dReport = () => call('x3d_report');
export const x3dProcesses = () => call('x3d_processes');
export const x3dAlign = (pid: number, mask: AffinityMask) => call('x3d_align', { pid, mask });
export const x3dReset = (pid: number) => call('x3d_reset', { pid });
