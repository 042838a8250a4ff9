// The running audit's progress: the class being read, the count and a thin bar.
import { fillPlaceholders, type UiTexts } from '../../i18n';
import { progressPercent, type DriverScanProgress } from './driver_audit';

export interface DriverScanProgressBarProps {
  s: UiTexts;
  progress: DriverScanProgress | null;
}

export function DriverScanProgressBar({ s, progress }: DriverScanProgressBarProps) {
  const pct = progressPercent(progress);
  const left =
    progress !== null && progress.class !== ''
      ? fillPlaceholders(s.hardware.scanReading, { class: progress.class })
      : s.hardware.scanStarting;
  const right =
    progress === null ? '' : fillPlaceholders(s.hardware.scanCount, { done: progress.done, total: progress.total, pct });
  return (
    <div className="mb-4" data-driver-progress>
      <div className="mb-1.5 flex justify-between gap-3 text-[11.5px] text-ink-3">
        <span className="truncate">{left}</span>
        <span className="tabular-nums">{right}</span>
      </div>
      <div className="h-1 overflow-hidden rounded-full bg-surface-2">
        <div
          className="h-full rounded-full bg-accent transition-[width] duration-300"
          style={{ width: `${Math.max(2, pct)}%` }}
        />
      </div>
    </div>
  );
}
