// The drive tools: the fixed drives to pick from, then health, optimiser and secure
// defragmentation for the picked one. Read once per showing of the page.
import { useEffect, useState } from 'react';
import { listDrives } from '../../api/maintenance';
import { fillPlaceholders, formatBytes, type UiTexts } from '../../i18n';
import { replyGuard } from '../../lib/hooks/reply_guard';
import type { PushToast } from '../../shell/types';
import { DiskOptimizeCard } from './DiskOptimizeCard';
import { DriveHealthCard } from './DriveHealthCard';
import { initialDrive, type DriveInfo } from './drive_records';
import { SecureDefragCard } from './SecureDefragCard';
import './disk_tools.css';

export interface DriveToolsProps {
  s: UiTexts;
  onToast: PushToast;
}

interface DriveSelectorProps {
  s: UiTexts;
  drives: DriveInfo[];
  selected: string;
  onSelect: (letter: string) => void;
}

function DriveSelector({ s, drives, selected, onSelect }: DriveSelectorProps) {
  return (
    <div className="drive-selector">
      <span className="drive-selector-label">{s.diskHealth.selectDrive}:</span>
      <div className="drive-selector-row">
        {drives.map((drive) => (
          <button
            key={drive.letter}
            type="button"
            className="drive-choice"
            aria-pressed={drive.letter === selected}
            onClick={() => onSelect(drive.letter)}
          >
            {drive.letter} · {drive.media_type} ·{' '}
            {fillPlaceholders(s.diskHealth.freeSpace, { size: formatBytes(drive.free_bytes) })}
          </button>
        ))}
      </div>
    </div>
  );
}

export function DriveTools({ s, onToast }: DriveToolsProps) {
  const [drives, setDrives] = useState<DriveInfo[]>([]);
  const [selected, setSelected] = useState<string | null>(null);

  useEffect(() => {
    const guard = replyGuard();
    guard.follow(
      listDrives(),
      (list) => {
        setDrives(list);
        setSelected(initialDrive(list));
      },
      () => setDrives([]),
    );
    return guard.cancel;
  }, []);

  if (selected === null) return null;
  const mediaType = drives.find((drive) => drive.letter === selected)?.media_type ?? 'Unknown';
  return (
    <section className="drive-tools" data-testid="drive-tools">
      <DriveSelector s={s} drives={drives} selected={selected} onSelect={setSelected} />
      <DriveHealthCard s={s} drive={selected} />
      <DiskOptimizeCard s={s} drive={selected} onToast={onToast} />
      <SecureDefragCard key={selected} s={s} drive={selected} mediaType={mediaType} pushToast={onToast} />
    </section>
  );
}
