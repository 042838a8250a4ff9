// Windows' own optimiser for the selected drive: it picks defragmentation or TRIM itself.
import { optimizeDisk } from '../../api/maintenance';
import { AdminBadge } from '../../components';
import { fillPlaceholders, type UiTexts } from '../../i18n';
import { useToastedRun } from '../../lib/hooks/use_toasted_run';
import type { PushToast } from '../../shell/types';
import { DriveIcon } from './disk_icons';
import { ToolCardRow } from './ToolCardRow';

export interface DiskOptimizeCardProps {
  s: UiTexts;
  drive: string;
  onToast: PushToast;
}

export function DiskOptimizeCard({ s, drive, onToast }: DiskOptimizeCardProps) {
  const [running, run] = useToastedRun(onToast);
  // The toast names the media type of the drive the run was for, even after another was picked.
  const optimize = () =>
    run(async () => {
      const reply = await optimizeDisk(drive);
      return fillPlaceholders(s.diskOptimize.resultToast, { media: reply.media_type });
    });
  const title = (
    <>
      {s.diskOptimize.title} <span className="disk-card-drive">({drive})</span> <AdminBadge label={s.badges.admin} />
    </>
  );
  return (
    <ToolCardRow
      testId="disk-optimize"
      tint="amber"
      icon={<DriveIcon size={18} />}
      title={title}
      text={running ? s.diskOptimize.running : s.diskOptimize.description}
    >
      <button
        type="button"
        className="tool-primary-action"
        disabled={running}
        aria-label={running ? s.diskOptimize.running : undefined}
        onClick={() => void optimize()}
      >
        {running ? <span className="tool-status-spinner" aria-hidden="true" /> : s.diskOptimize.button}
      </button>
    </ToolCardRow>
  );
}
