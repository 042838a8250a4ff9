// Small lists for the scan page's tests: tweaks, cleanup targets and advice rows.
import type { CleanupTarget } from '../../api/cleanup';
import type { AdviceVerdict, TweakAdvice, TweakDescriptor } from '../../api/tweaks';

export function tweak(id: string, more: Partial<TweakDescriptor> = {}): TweakDescriptor {
  return {
    id,
    name: `${id} (back end)`,
    description: `What ${id} does`,
    category: 'performance',
    hive: 'HKLM',
    requires_admin: false,
    applied: false,
    changes: [],
    ...more,
  };
}

export function target(id: string): CleanupTarget {
  return { id, name: `${id} (back end)`, description: `What ${id} cleans`, requires_admin: false };
}

export function advised(id: string, verdict: AdviceVerdict, reason_key: string | null = null): TweakAdvice {
  return { id, verdict, reason_key };
}
