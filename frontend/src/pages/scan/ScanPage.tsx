// The `scan` page: the memory card, the system monitor, the advisor, the dashboard tiles and,
// last, the quick scan.
import type { PageProps } from '../../shell/types';
import { AdvisorCard } from './AdvisorCard';
import { RamCleanerCard } from './RamCleanerCard';
import { ScanDashboard } from './ScanDashboard';
import { ScanPanel } from './ScanPanel';
import { SystemMonitorCard } from './SystemMonitorCard';

export function ScanPage({
  s,
  samples,
  autoMinutes,
  onChangeAuto,
  auto,
  pushToast,
  tweaks,
  cleanupTargets,
  busyId,
  onApply,
  onNavigate,
  onFixed,
}: PageProps) {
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
      <AdvisorCard s={s} tweaks={tweaks} busyId={busyId} onApply={onApply} />
      <ScanDashboard s={s} onNavigate={onNavigate} />
      <div id="scan-results">
        <ScanPanel s={s} tweaks={tweaks} cleanupTargets={cleanupTargets} onFixed={onFixed} pushToast={pushToast} />
      </div>
    </div>
  );
}
