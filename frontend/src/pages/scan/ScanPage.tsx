// The `scan` page: the memory card and the system monitor. The advisor, the dashboard tiles
// and the scan itself follow them once they exist.
import type { PageProps } from '../../shell/types';
import { RamCleanerCard } from './RamCleanerCard';
import { SystemMonitorCard } from './SystemMonitorCard';

export function ScanPage({ s, samples, autoMinutes, onChangeAuto, auto, pushToast }: PageProps) {
  return (
    <div className="page-sections" data-page-body="scan">
      <RamCleanerCard
        s={s}
        samples={samples}
        autoMinutes={autoMinutes}
        onChangeAuto={onChangeAuto}
        auto={auto}
        pushToast={pushToast}
      />
      <SystemMonitorCard s={s} />
    </div>
  );
}
