// The health Windows reports for the disk under the selected drive.
import { useEffect, useState } from 'react';
import { diskHealth } from '../../api/maintenance';
import { PulseIcon } from '../../components/icons';
import type { UiTexts } from '../../i18n';
import { replyGuard } from '../../lib/hooks/reply_guard';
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

/** The answer for one drive: its health, or null when the query failed. */
interface HealthReading {
  drive: string;
  health: DiskHealth | null;
}

export function DriveHealthCard({ s, drive }: { s: UiTexts; drive: string }) {
  const [reading, setReading] = useState<HealthReading | null>(null);

  useEffect(() => {
    const guard = replyGuard();
    guard.follow(
      diskHealth(drive),
      (health) => setReading({ drive, health }),
      () => setReading({ drive, health: null }),
    );
    return guard.cancel;
  }, [drive]);

  // Until the selected drive's own answer comes, the card reads as loading.
  const current = reading?.drive === drive ? reading : null;
  if (current !== null && current.health === null) return null;
  const health = current?.health ?? null;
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
