// The advisor card's choice: the one tweak it puts forward for this PC.
import type { TweakDescriptor } from '../../api/tweaks';
import type { AdviceMap } from './advice';

/**
 * Of the relevant tweaks not applied yet and advised "recommended", in list order, the first
 * whose advice gives a reason, else the first of them; null when there is none.
 */
export function pickAdvisedTweak(
  tweaks: readonly TweakDescriptor[],
  relevant: ReadonlySet<string>,
  advice: AdviceMap,
): TweakDescriptor | null {
  const kept = tweaks.filter(
    (tweak) => relevant.has(tweak.id) && !tweak.applied && advice.get(tweak.id)?.verdict === 'recommended',
  );
  return kept.find((tweak) => Boolean(advice.get(tweak.id)?.reason_key)) ?? kept[0] ?? null;
}
