// The health Windows reports for the disk under the selected drive.
import { useEffect, useState } from 'react';
import { diskHealth } from '../../api/maintenance';
import type { UiTexts } from '../../i18n';
import { PulseIcon } from '../../components/icons';
import type { DiskHealth } from './drive_records';
import { ToolCardRow } from './ToolCardRow';

type HealthTone = 'healthy' | 'warning' | 'unhealthy' | 'unknown';

/** The label and colour follow the exact status text; anything else reads as unknown. */
export function healthTone(status: string): HealthTone {
  if (status === 'Healthy') return 'healthy';
  if (status === 'Warning') return 'warning';
  if (status === 'Unhealthy') return 'unhealthy';
  return 'unknown';
}

export function DriveHealthCard({ s, drive }: { s: UiTexts; drive: string }) {
  const [health, setHealth] = useState<DiskHealth | null>(null);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    let current = true;
    setHealth(null);
    setFailed(false);
    diskHealth(drive).then(
      (reply) => current && setHealth(reply),
      () => current && setFailed(true),
    );
    return () => {
      current = false;
    };
  }, [drive]);

  if (failed) return null;
  const tone = health === null ? null : healthTone(health.status);
  return (
    <ToolCardRow
      testId="drive-health"
      tint="rose"
      icon={<PulseIcon size={18} />}
      title={s.diskHealth.title}
      text={health === null ? s.diskHealth.loading : `${health.drive} · ${health.media_type}`}
    >
      {tone !== null && (
        <span className="disk-health-status" data-tone={tone}>
          <span className="disk-health-dot" aria-hidden="true" />
          {s.diskHealth[tone]}
        </span>
      )}
    </ToolCardRow>
  );
}
