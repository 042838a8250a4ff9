// The tweaks of the back end's catalogue: the list, applying and rolling back one or many, the
// ids the scan considers and the advice on each for this PC.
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

/** How a tweak suits this PC; "notrecommended" is one word on the wire. */
export type AdviceVerdict = 'recommended' | 'notrecommended' | 'neutral' | 'unsupported';

/** One row of `advise_tweaks`: `reason_key` names a `scan.reasons` text, or is null. */
export interface TweakAdvice {
  id: string;
  verdict: AdviceVerdict;
  reason_key: string | null;
}

/** The fixed list of tweak ids the scan considers. */
export const scanRelevantIds = () => call('scan_relevant_ids');
/** One row per id, in the order of `ids`. */
export const adviseTweaks = (ids: string[]) => call('advise_tweaks', { ids });
