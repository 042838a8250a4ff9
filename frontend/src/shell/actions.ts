// The shell's actions on tweaks and cleanup targets. Each reports through notices only:
// a failure shows the back end's error text as it came, success a text of the dictionary.
import { listCleanupTargets, runCleanup, runCleanupSelected } from '../api/cleanup';
import { applyTweak, listTweaks, rollbackTweak, rollbackTweaks } from '../api/tweaks';
import { fillPlaceholders, formatBytes, textFor, type UiTexts } from '../i18n';
import { errorMessage } from '../lib/errors';
import type { CleanupResult, CleanupTarget, PushToast, TweakDescriptor } from './types';

export interface Lists {
  tweaks: TweakDescriptor[];
  cleanupTargets: CleanupTarget[];
}

/** Both lists, asked for together; either failing fails the whole (nothing half-replaced). */
export async function fetchLists(): Promise<Lists> {
  const [tweaks, cleanupTargets] = await Promise.all([
    listTweaks(),
    listCleanupTargets(),
  ]);
  return { tweaks, cleanupTargets };
}

export interface ActionContext {
  s: UiTexts;
  pushToast: PushToast;
  reloadLists: () => Promise<unknown>;
  setBusyId: (id: string | null) => void;
}

/** Applies the tweak, or rolls it back when it is applied; then reloads the lists. */
export async function toggleTweak(ctx: ActionContext, tweak: TweakDescriptor): Promise<void> {
  const { name } = textFor(ctx.s.tweaks, tweak.id, tweak.name, tweak.description);
  ctx.setBusyId(tweak.id);
  try {
    if (tweak.applied) {
      await rollbackTweak(tweak.id);
      ctx.pushToast('success', fillPlaceholders(ctx.s.toasts.rolledBack, { name }));
    } else {
      await applyTweak(tweak.id);
      ctx.pushToast('success', fillPlaceholders(ctx.s.toasts.applied, { name }));
    }
    await ctx.reloadLists();
  } catch (error) {
    ctx.pushToast('error', errorMessage(error));
  } finally {
    ctx.setBusyId(null);
  }
}

export interface RestoreContext {
  s: UiTexts;
  pushToast: PushToast;
  /** Reloads both lists and answers the reloaded ones. */
  reloadLists: () => Promise<Lists>;
  setRestoring: (running: boolean) => void;
}

/**
 * How many of `ids` (all applied before) the reloaded list shows no longer applied. Counted
 * from the list, not from the failure texts: one text may stand for a whole group, as when
 * the consent prompt for the tweaks that need rights is declined. An id the list lacks is
 * not counted, since nothing shows it was restored.
 */
export function restoredCount(ids: readonly string[], reloaded: readonly TweakDescriptor[]): number {
  const byId = new Map(reloaded.map((tweak) => [tweak.id, tweak]));
  return ids.filter((id) => byId.get(id)?.applied === false).length;
}

/** Rolls back every applied tweak in one call: one notice per failure, then the count. */
export async function restoreAll(ctx: RestoreContext, tweaks: readonly TweakDescriptor[]): Promise<void> {
  const ids = tweaks.filter((tweak) => tweak.applied).map((tweak) => tweak.id);
  if (ids.length === 0) {
    ctx.pushToast('error', ctx.s.restore.nothingToast);
    return;
  }
  ctx.setRestoring(true);
  try {
    const failures = await rollbackTweaks(ids);
    for (const failure of failures) ctx.pushToast('error', failure);
    const { tweaks: reloaded } = await ctx.reloadLists();
    const restored = restoredCount(ids, reloaded);
    if (restored > 0) {
      ctx.pushToast('success', fillPlaceholders(ctx.s.restore.doneToast, { count: restored }));
    }
  } catch (error) {
    ctx.pushToast('error', errorMessage(error));
  } finally {
    ctx.setRestoring(false);
  }
}

/** "3 items moved to Recycle Bin, 1.50 GB freed (2 in use, skipped)." */
export function cleanupResultMessage(s: UiTexts, result: CleanupResult): string {
  const head = fillPlaceholders(s.cleanupResultToast, {
    deleted: result.deleted_count,
    freed: formatBytes(result.freed_bytes),
  });
  const tail =
    result.skipped_count > 0
      ? fillPlaceholders(s.cleanupResultToastSkipped, { skipped: result.skipped_count })
      : '.';
  return head + tail;
}

/** Runs one cleanup target, whole or for the chosen item names. The lists are not reloaded. */
export async function runCleanupTarget(
  ctx: Omit<ActionContext, 'reloadLists'>,
  target: CleanupTarget,
  names?: readonly string[],
): Promise<void> {
  ctx.setBusyId(target.id);
  try {
    const result =
      names === undefined
        ? await runCleanup(target.id)
        : await runCleanupSelected(target.id, [...names]);
    ctx.pushToast('success', cleanupResultMessage(ctx.s, result));
  } catch (error) {
    ctx.pushToast('error', errorMessage(error));
  } finally {
    ctx.setBusyId(null);
  }
}
