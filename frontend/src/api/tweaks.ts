// The tweaks of the back end's catalogue: the list, and applying and rolling back one or many.
import { call } from './commands';

export type TweakCategory = 'performance' | 'privacy' | 'ui' | 'manutenzione' | 'gaming';

/** One planned change of a tweak, as `list_tweaks` sends it. */
export type PlannedChange =
  | { kind: 'registry'; path: string; valueName: string; valueType: string; setsTo: string }
  | { kind: 'command'; program: string; arguments: string }
  | { kind: 'service'; name: string; action: string };

/** One tweak of the back end's catalogue. */
export interface TweakDescriptor {
  id: string;
  name: string;
  description: string;
  category: TweakCategory;
  hive: string;
  requires_admin: boolean;
  applied: boolean;
  changes: PlannedChange[];
}

export const listTweaks = () => call('list_tweaks');
export const applyTweak = (id: string) => call('apply_tweak', { id });
export const rollbackTweak = (id: string) => call('rollback_tweak', { id });
/** Answers the failure texts; an empty list when every tweak was applied. */
export const applyTweaks = (ids: string[]) => call('apply_tweaks', { ids });
/** Answers the failure texts; one text may stand for a whole group. */
export const rollbackTweaks = (ids: string[]) => call('rollback_tweaks', { ids });
