// The back end's advice on tweaks as the scan page's cards read it: keyed by id, with its reason
// texts from the dictionary.
import type { TweakAdvice } from '../../api/tweaks';
import type { UiTexts } from '../../i18n';

export type AdviceMap = ReadonlyMap<string, TweakAdvice>;

/** The rows keyed by `id`; of repeated ids the last row counts. */
export function adviceById(rows: readonly TweakAdvice[]): AdviceMap {
  return new Map(rows.map((row) => [row.id, row]));
}

/** The `scan.reasons` text of the key, or null for none or a key without a text. */
export function reasonText(s: UiTexts, key: string | null | undefined): string | null {
  const reasons: Readonly<Record<string, string>> = s.scan.reasons;
  // Own keys only: a key such as "constructor" must not reach the object's prototype.
  return key != null && Object.hasOwn(reasons, key) ? reasons[key] : null;
}
