// The switch of the update drift watch: the logon task that checks for reverted tweaks. It shows
// the state the back end last reported, never one it assumed.
import { useState } from 'react';
import { driftWatchEnabled, setDriftWatch } from '../../api/drift_watch';
import type { UiTexts } from '../../i18n';
import { useGuardedAction } from '../../lib/hooks/use_guarded_action';
import { useReplyOnMount } from '../../lib/hooks/use_reply_on_mount';
import type { PushToast } from '../../shell/types';

export interface DriftWatchToggleProps {
  s: UiTexts;
  pushToast: PushToast;
}

export function DriftWatchToggle({ s, pushToast }: DriftWatchToggleProps) {
  // null until `drift_watch_enabled` answers.
  const [enabled, setEnabled] = useState<boolean | null>(null);
  const switching = useGuardedAction(pushToast);
  useReplyOnMount(
    driftWatchEnabled,
    (reply) => setEnabled(reply === true),
    () => setEnabled(false),
  );

  function toggle() {
    if (enabled === null) return;
    void switching.run(async () => {
      setEnabled((await setDriftWatch(!enabled)) === true);
    });
  }

  return (
    <section className="tool-panel flex flex-wrap items-center gap-4" data-card="drift-watch">
      <div className="min-w-0 flex-[1_1_240px]">
        <h2 className="panel-title" id="drift-watch-title">
          {s.driftWatch.title}
        </h2>
        <p className="mt-1 mb-0 max-w-[68ch] text-[12.5px] leading-relaxed text-ink-3">{s.driftWatch.body}</p>
      </div>
      <button
        type="button"
        className="tool-secondary-action drift-watch-button min-w-[64px]"
        data-on={enabled === true}
        aria-pressed={enabled === true}
        aria-describedby="drift-watch-title"
        disabled={enabled === null || switching.busy}
        onClick={toggle}
      >
        {enabled === null ? '…' : enabled ? s.driftWatch.on : s.driftWatch.off}
      </button>
    </section>
  );
}
