// The system repair: one job of Windows' own repair tools, with its progress as events.
import { call } from './commands';

export type RepairJob = 'check' | 'repair' | 'system_files' | 'component_cleanup';
export type RepairStatus = 'healthy' | 'repairable' | 'repaired' | 'unrepairable' | 'completed';

/** The payload of `system-repair-progress`. */
export interface RepairProgress {
  step: string;
  step_index: number;
  step_total: number;
  percent: number;
}

export interface StepOutcome {
  step: string;
  exit_code: number;
  tail: string;
}

/** The reply of `run_system_repair`. */
export interface RepairOutcome {
  status: RepairStatus;
  steps: StepOutcome[];
}

/** Sends `system-repair-progress` events while it runs. */
export const runSystemRepair = (job: RepairJob) => call('run_system_repair', { job });
