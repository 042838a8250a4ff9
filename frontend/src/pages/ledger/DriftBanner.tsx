// Names the applied tweaks that are no longer in effect, after a Windows update or otherwise,
// and applies them again in one batch. Hidden while the check finds nothing.
import { useState } from 'react';
import { checkUpdateDrift } from '../../api/drift_watch';
import { applyTweaks } from '../../api/tweaks';
import { listedTweakName } from '../../features/tweaks/tweak_names';
import type { UiTexts } from '../../i18n';
import { useGuardedAction } from '../../lib/hooks/use_guarded_action';
import { useReplyOnMount } from '../../lib/hooks/use_reply_on_mount';
import type { PushToast, TweakDescriptor } from '../../shell/types';
import { driftBannerTexts, reappliedText, type DriftCheckResult } from './drift';

export interface DriftBannerProps {
  s: UiTexts;
  tweaks: TweakDescriptor[];
  onChanged: () => Promise<void>;
  pushToast: PushToast;
}

export function DriftBanner({ s, tweaks, onChanged, pushToast }: DriftBannerProps) {
  const [result, setResult] = useState<DriftCheckResult | null>(null);
  const reapplying = useGuardedAction(pushToast);
  // A failed check shows nothing: the banner is only for a finding.
  useReplyOnMount(checkUpdateDrift, setResult);

  if (result === null || result.reverted.length === 0) return null;
  const found = result;
  const texts = driftBannerTexts(s, found);

  function reapply() {
    void reapplying.run(async () => {
      const failures = await applyTweaks(found.reverted);
      for (const failure of failures) pushToast('error', failure);
      // A failed reload rejects here: the banner stays, since nothing confirmed the re-apply.
      await onChanged();
      if (failures.length === 0) pushToast('success', reappliedText(s, found.reverted.length));
      setResult({ ...found, reverted: [] });
    });
  }

  return (
    <section className="tool-panel ledger-amber-panel ledger-drift-banner" data-card="drift-banner" role="status">
      <h2 className="panel-title text-warn">{texts.title}</h2>
      <p className="mt-1 mb-3 text-[12.5px] leading-relaxed text-ink-2">{texts.body}</p>
      <ul className="m-0 mb-3 flex list-none flex-wrap gap-1.5 p-0">
        {found.reverted.map((id, index) => (
          <li
            key={`${index}-${id}`}
            className="rounded-full border border-warn/40 px-2.5 py-0.5 text-[11.5px] text-ink"
            data-drift-tweak=""
          >
            {listedTweakName(s, tweaks, id)}
          </li>
        ))}
      </ul>
      <button type="button" className="tool-primary-action" disabled={reapplying.busy} onClick={reapply}>
        {reapplying.busy ? s.drift.reapplying : texts.button}
      </button>
    </section>
  );
}
