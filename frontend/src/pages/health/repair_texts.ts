// What the repair panel shows of steps and outcomes: labels, titles, tones and the tools'
// output as one text.
import type { UiTexts } from '../../i18n';
import type { RepairStatus, StepOutcome } from './repair_job_store';

type RepairTextKey = keyof UiTexts['systemRepair'];

const STEP_LABEL_KEYS: Readonly<Record<string, RepairTextKey>> = {
  quick: 'stepQuick',
  scan: 'stepScan',
  restore: 'stepRestore',
  sfc: 'stepSfc',
  cleanup: 'stepCleanup',
};

/** The step's label, or the step word itself when it has none. */
export function stepLabel(s: UiTexts, step: string): string {
  return Object.hasOwn(STEP_LABEL_KEYS, step) ? s.systemRepair[STEP_LABEL_KEYS[step]] : step;
}

const STATUS_TITLE_KEYS: Readonly<Record<RepairStatus, RepairTextKey>> = {
  healthy: 'statusHealthy',
  repairable: 'statusRepairable',
  repaired: 'statusRepaired',
  unrepairable: 'statusUnrepairable',
  completed: 'statusCompleted',
};

export function statusTitle(s: UiTexts, status: RepairStatus): string {
  return s.systemRepair[STATUS_TITLE_KEYS[status] ?? 'statusCompleted'];
}

export type RepairTone = 'ok' | 'warning' | 'danger' | 'neutral';

export const repairStatusTone: Readonly<Record<RepairStatus, RepairTone>> = {
  healthy: 'ok',
  repairable: 'warning',
  repaired: 'ok',
  unrepairable: 'danger',
  completed: 'neutral',
};

/** One block per step, "--- label (exit code)" over the step's output, blocks a line apart. */
export function outputText(s: UiTexts, steps: readonly StepOutcome[]): string {
  return steps.map((step) => `--- ${stepLabel(s, step.step)} (exit ${step.exit_code})\n${step.tail}`).join('\n\n');
}
