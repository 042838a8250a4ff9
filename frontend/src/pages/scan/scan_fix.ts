// Applying the chosen findings: the tweaks in one batch, each cleanup in turn, the shell's
// reload, and, when a chosen tweak can move the benchmark, a baseline run before and after.
import { runCleanup } from '../../api/cleanup';
import { runBaseline, type BaselineRun } from '../../api/health';
import { applyTweaks, type TweakDescriptor } from '../../api/tweaks';
import { errorMessage } from '../../lib/errors';
import type { PushToast } from '../../shell/types';
import type { ScanFinding } from './scan_findings';

/** The tweaks whose change the baseline benchmark can show. */
export const BASELINE_TWEAK_IDS: ReadonlySet<string> = new Set([
  'power_plan_performance',
  'disable_power_throttling',
  'disable_background_apps',
  'keep_kernel_in_ram',
  'disable_delivery_optimization',
  'disable_core_parking',
]);

/**
 * The chosen tweaks that the failure texts of `apply_tweaks` report failed. A text names one
 * tweak as "<id>: <error>"; a text without a chosen id in front is the failure of the one
 * elevated batch, which held every chosen tweak that needs rights.
 */
export function failedTweakIds(
  failures: readonly string[],
  tweakIds: readonly string[],
  needsRights: (id: string) => boolean,
): Set<string> {
  const failed = new Set<string>();
  for (const text of failures) {
    const named = tweakIds.find((id) => text.startsWith(`${id}: `));
    if (named !== undefined) failed.add(named);
    else for (const id of tweakIds) if (needsRights(id)) failed.add(id);
  }
  return failed;
}

export interface FixHooks {
  pushToast: PushToast;
  /** The shell's reload of its lists; rejects when it fails. */
  onFixed: () => Promise<unknown>;
  /** Steps finished so far. */
  onStep: (done: number) => void;
  onMeasuring: (measuring: boolean) => void;
}

export type FixOutcome =
  | { reloaded: true; fixed: number; before: BaselineRun | null; after: BaselineRun | null }
  | { reloaded: false };

async function measure(hooks: FixHooks): Promise<BaselineRun | null> {
  hooks.onMeasuring(true);
  try {
    return await runBaseline();
  } catch {
    // A failed measurement is silent: there is simply no table.
    return null;
  } finally {
    hooks.onMeasuring(false);
  }
}

/**
 * Runs the fix of `chosen` (in findings order) strictly one call after another. A failing step
 * never undoes an earlier one nor stops the later ones; only a failed reload ends the fix
 * early, with its error shown, before the second measurement.
 */
export async function runFix(
  chosen: readonly ScanFinding[],
  tweaks: readonly TweakDescriptor[],
  hooks: FixHooks,
): Promise<FixOutcome> {
  const tweakIds = chosen.filter((finding) => finding.kind === 'tweak').map((finding) => finding.id);
  const cleanupIds = chosen.filter((finding) => finding.kind === 'cleanup').map((finding) => finding.id);
  const before = tweakIds.some((id) => BASELINE_TWEAK_IDS.has(id)) ? await measure(hooks) : null;

  let failed = 0;
  if (tweakIds.length > 0) {
    try {
      const failures = await applyTweaks(tweakIds);
      for (const text of failures) hooks.pushToast('error', text);
      const needsRights = (id: string) => tweaks.some((tweak) => tweak.id === id && tweak.requires_admin);
      failed += failedTweakIds(failures, tweakIds, needsRights).size;
      hooks.onStep(tweakIds.length);
    } catch (error) {
      failed += tweakIds.length;
      hooks.pushToast('error', errorMessage(error));
    }
  }
  for (const [index, id] of cleanupIds.entries()) {
    try {
      await runCleanup(id);
    } catch (error) {
      failed += 1;
      hooks.pushToast('error', errorMessage(error));
    }
    hooks.onStep(tweakIds.length + index + 1);
  }

  try {
    await hooks.onFixed();
  } catch (error) {
    hooks.pushToast('error', errorMessage(error));
    return { reloaded: false };
  }
  const after = before ? await measure(hooks) : null;
  return { reloaded: true, fixed: chosen.length - failed, before: after ? before : null, after };
}
