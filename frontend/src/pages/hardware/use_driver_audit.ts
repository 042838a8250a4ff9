// The driver age card's audit: the remembered one at first, a new one on request, and the
// back end's progress while it runs.
import { useCallback, useRef, useState } from 'react';
import { errorMessage } from '../../lib/errors';
import { useHostEvent } from '../../lib/hooks/use_host_event';
import { useMounted } from '../../lib/hooks/use_mounted';
import {
  DRIVER_SCAN_PROGRESS_EVENT,
  driverAuditMemo,
  loadDriverAuditMemo,
  runDriverAudit,
  type DriverAudit,
  type DriverScanProgress,
} from './driver_audit';

export interface DriverAuditState {
  audit: DriverAudit | null;
  auditTime: Date | null;
  progress: DriverScanProgress | null;
  scanning: boolean;
  auditError: string | null;
  rescan: () => void;
}

function rememberedAudit(): { audit: DriverAudit | null; at: Date | null } {
  loadDriverAuditMemo();
  return { audit: driverAuditMemo.audit, at: driverAuditMemo.at };
}

export function useDriverAudit(): DriverAuditState {
  const [remembered] = useState(rememberedAudit);
  const [audit, setAudit] = useState(remembered.audit);
  const [auditTime, setAuditTime] = useState(remembered.at);
  const [progress, setProgress] = useState<DriverScanProgress | null>(null);
  const [scanning, setScanning] = useState(false);
  const [auditError, setAuditError] = useState<string | null>(null);
  const running = useRef(false);
  const mounted = useMounted();

  // Every progress event counts, also one of an audit started by another card.
  useHostEvent<DriverScanProgress>(DRIVER_SCAN_PROGRESS_EVENT, setProgress);

  const rescan = useCallback(() => {
    if (running.current) return;
    running.current = true;
    setScanning(true);
    setAuditError(null);
    setProgress(null);
    void runDriverAudit()
      .then(
        (result) => {
          if (!mounted.current) return;
          setAudit(result.audit);
          setAuditTime(result.at);
        },
        (error: unknown) => {
          if (mounted.current) setAuditError(errorMessage(error));
        },
      )
      .finally(() => {
        running.current = false;
        if (!mounted.current) return;
        setScanning(false);
        setProgress(null);
      });
  }, [mounted]);

  return { audit, auditTime, progress, scanning, auditError, rescan };
}
