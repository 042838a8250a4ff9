import { describe, expect, it, vi } from 'vitest';
import { en } from '../i18n/en';
import { installScriptedHost } from '../lib/test_support';
import { cleanupResultMessage, restoreAll, restoredCount, toggleTweak } from './actions';
import type { TweakDescriptor } from './types';

function tweak(id: string, applied: boolean, name = `Back end ${id}`): TweakDescriptor {
  return { id, name, description: '', category: 'ui', hive: 'HKCU', requires_admin: false, applied, changes: [] };
}

const applied = [tweak('a', true), tweak('b', true), tweak('c', true), tweak('d', false)];

/** The reloaded list: the ids of `stillApplied` applied, the others not. */
function after(...stillApplied: string[]): TweakDescriptor[] {
  return applied.map((item) => ({ ...item, applied: stillApplied.includes(item.id) }));
}

function restoreContext(reloaded: TweakDescriptor[] = after()) {
  const toasts: [string, string][] = [];
  return {
    toasts,
    ctx: {
      s: en,
      pushToast: (kind: string, message: string) => toasts.push([kind, message]),
      reloadLists: vi.fn(async () => ({ tweaks: reloaded, cleanupTargets: [] })),
      setRestoring: vi.fn(),
    },
  };
}

const DECLINED = 'elevation was cancelled or failed: The operation was canceled by the user. (os error 1223)';

describe('restoreAll', () => {
  it.each([
    [['b: access denied'], ['b'], [['error', 'b: access denied'], ['success', '2 optimizations restored.']]],
    [['a: x', 'b: y', 'c: z'], ['a', 'b', 'c'], [['error', 'a: x'], ['error', 'b: y'], ['error', 'c: z']]],
    [[], [], [['success', '3 optimizations restored.']]],
    // One launcher text for the two tweaks that needed rights: one was restored, not two.
    [[DECLINED], ['a', 'c'], [['error', DECLINED], ['success', '1 optimizations restored.']]],
  ])('with failures %j and %j still applied shows %j', async (failures, stillApplied, expected) => {
    const host = installScriptedHost({ rollback_tweaks: failures });
    const { toasts, ctx } = restoreContext(after(...stillApplied));
    await restoreAll(ctx, applied);
    expect(host.calls[0]).toEqual({ command: 'rollback_tweaks', args: { ids: ['a', 'b', 'c'] } });
    expect(toasts).toEqual(expected);
    expect(ctx.setRestoring.mock.calls).toEqual([[true], [false]]);
  });

  it('shows one notice when the command fails as a whole, and none but the nothing notice without applied tweaks', async () => {
    installScriptedHost({
      rollback_tweaks: () => {
        throw 'could not resolve the app data folder: no APPDATA';
      },
    });
    const { toasts, ctx } = restoreContext();
    await restoreAll(ctx, applied);
    await restoreAll(ctx, [tweak('d', false)]);
    expect(toasts).toEqual([
      ['error', 'could not resolve the app data folder: no APPDATA'],
      ['error', 'There is nothing to restore.'],
    ]);
    expect(ctx.reloadLists).not.toHaveBeenCalled();
  });
});

describe('restoredCount', () => {
  it.each([
    ['every id off after', ['a', 'b'], after(), 2],
    ['one still applied', ['a', 'b'], after('b'), 1],
    ['an id the list no longer holds', ['a', 'gone'], after(), 1],
    ['an empty reload', ['a'], [], 0],
  ])('%s', (_case, ids, reloaded, count) => {
    expect(restoredCount(ids, reloaded)).toBe(count);
  });
});

describe('toggleTweak', () => {
  it('names the tweak by its dictionary text and clears the busy mark after a failed reload', async () => {
    const host = installScriptedHost({ apply_tweak: null });
    const toasts: [string, string][] = [];
    const busy: (string | null)[] = [];
    await toggleTweak(
      {
        s: en,
        pushToast: (kind, message) => toasts.push([kind, message]),
        reloadLists: async () => {
          throw 'reload failed';
        },
        setBusyId: (id) => busy.push(id),
      },
      tweak('dark_mode', false),
    );
    expect(host.calls).toEqual([{ command: 'apply_tweak', args: { id: 'dark_mode' } }]);
    expect(toasts).toEqual([
      ['success', '"Dark mode" applied.'],
      ['error', 'reload failed'],
    ]);
    expect(busy).toEqual(['dark_mode', null]);
  });
});

describe('cleanupResultMessage', () => {
  it.each([
    [{ freed_bytes: 0, deleted_count: 0, skipped_count: 0 }, '0 items moved to Recycle Bin, 0 MB freed.'],
    [
      { freed_bytes: 1536 * 1_048_576, deleted_count: 7, skipped_count: 2 },
      '7 items moved to Recycle Bin, 1.50 GB freed (2 in use, skipped).',
    ],
  ])('reads %j as %s', (result, message) => {
    expect(cleanupResultMessage(en, result)).toBe(message);
  });
});
