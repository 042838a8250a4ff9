// The first graphics card's power limits: read at mount and again on request (after each
// applied profile), never polled. A failed read is null.
import { useCallback, useEffect, useState } from 'react';
import { gpuPowerInfo, type GpuPowerInfo } from '../../api/gpu_power';
import { useMounted } from '../../lib/hooks/use_mounted';

export function usePowerInfo(): [GpuPowerInfo | null, () => void] {
  const mounted = useMounted();
  const [powerInfo, setPowerInfo] = useState<GpuPowerInfo | null>(null);
  const refreshPowerInfo = useCallback(() => {
    gpuPowerInfo().then(
      (info) => {
        if (mounted.current) setPowerInfo(info);
      },
      () => {
        if (mounted.current) setPowerInfo(null);
      },
    );
  }, [mounted]);
  useEffect(refreshPowerInfo, [refreshPowerInfo]);
  return [powerInfo, refreshPowerInfo];
}
