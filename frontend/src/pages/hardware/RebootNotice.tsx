// The notice that Windows waits for a restart, with the restart itself and "Later".
import { rebootNow } from '../../api/drivers';
import type { UiTexts } from '../../i18n';
import { useGuardedAction } from '../../lib/hooks/use_guarded_action';
import type { PushToast } from '../../shell/types';

export interface RebootNoticeProps {
  s: UiTexts;
  pushToast: PushToast;
  onLater: () => void;
}

export function RebootNotice({ s, pushToast, onLater }: RebootNoticeProps) {
  const restarting = useGuardedAction(pushToast);
  const restart = () => {
    void restarting.run(async () => {
      await rebootNow();
    });
  };
  return (
    <div
      className="mb-4 rounded-[10px] border p-3.5"
      style={{ borderColor: 'rgb(251 191 36 / 0.40)' }}
      role="status"
      data-reboot-notice
    >
      <div className="text-[13px] font-semibold" style={{ color: '#fbbf24' }}>
        {s.hardware.rebootTitle}
      </div>
      <p className="mt-1 text-[12px] text-ink-2">{s.hardware.rebootBody}</p>
      <div className="mt-3 flex flex-wrap gap-2">
        <button type="button" className="tool-primary-action" disabled={restarting.busy} onClick={restart}>
          {s.hardware.rebootNow}
        </button>
        <button type="button" className="tool-secondary-action" onClick={onLater}>
          {s.hardware.rebootLater}
        </button>
      </div>
    </div>
  );
}
