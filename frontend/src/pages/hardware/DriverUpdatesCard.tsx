// The driver age card: the last audit (remembered across visits and restarts), a new one on
// request, the restart notice, and the driver updates of Windows Update.
import { useCallback } from 'react';
import { DetailsToggle, PanelHeader } from '../../components';
import { fillPlaceholders, type UiTexts } from '../../i18n';
import type { PushToast } from '../../shell/types';
import { BusyButton } from './BusyButton';
import type { DriverAudit } from './driver_audit';
import { DriverAuditSummary } from './DriverAuditSummary';
import { DriverList } from './DriverList';
import { DriverScanProgressBar } from './DriverScanProgressBar';
import { RebootNotice } from './RebootNotice';
import { useDriverAudit } from './use_driver_audit';
import { useRebootPending } from './use_reboot_pending';
import { useWindowsUpdate } from './use_windows_update';
import { WindowsUpdateSection } from './WindowsUpdateSection';

export interface DriverUpdatesCardProps {
  s: UiTexts;
  pushToast: PushToast;
}

function AuditDetails({ s, audit, auditTime }: { s: UiTexts; audit: DriverAudit; auditTime: Date | null }) {
  return (
    <DetailsToggle label={s.healthPanel.showMore} className="mt-4">
      <p>{fillPlaceholders(s.hardware.driversInboxNote, { count: audit.excluded_inbox })}</p>
      <p className="mt-2">{s.hardware.driversNoUpdateCheck}</p>
      {auditTime !== null && (
        <p className="mt-2">{fillPlaceholders(s.hardware.driversCheckedAt, { time: auditTime.toLocaleString() })}</p>
      )}
    </DetailsToggle>
  );
}

export function DriverUpdatesCard({ s, pushToast }: DriverUpdatesCardProps) {
  const { audit, auditTime, progress, scanning, auditError, rescan } = useDriverAudit();
  const { rebootPending, setRebootPending } = useRebootPending();
  const showReboot = useCallback(() => setRebootPending(true), [setRebootPending]);
  const windowsUpdate = useWindowsUpdate(pushToast, showReboot);
  const texts = s.hardware;
  return (
    <section className="tool-panel" aria-busy={scanning} data-card="driver-updates">
      <PanelHeader
        title={texts.driversTitle}
        description={texts.driversSubtitle}
        actions={
          <BusyButton busy={scanning} label={texts.driversRescan} busyLabel={texts.driversScanning} onClick={rescan} />
        }
      />
      {scanning && <DriverScanProgressBar s={s} progress={progress} />}
      {auditError !== null && (
        <p className="mb-4 text-[12px] text-danger" role="alert">
          {auditError}
        </p>
      )}
      {rebootPending && <RebootNotice s={s} pushToast={pushToast} onLater={() => setRebootPending(false)} />}
      {audit !== null && auditError === null && !scanning && (
        <div data-driver-audit>
          <DriverAuditSummary s={s} audit={audit} />
          <DriverList s={s} entries={audit.entries} />
          <WindowsUpdateSection s={s} state={windowsUpdate} />
          <AuditDetails s={s} audit={audit} auditTime={auditTime} />
        </div>
      )}
    </section>
  );
}
