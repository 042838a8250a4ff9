// The thermal card's poll: `thermal_report` at mount and then every 2000 ms, whether or not the
// last reply came; each reply is applied when it arrives, while the card is on screen.
import { useEffect, useRef, useState } from 'react';
import { thermalReport, type ThermalReport } from '../../api/thermal';
import { useMounted } from '../../lib/hooks/use_mounted';
import { THERMAL_POLL_MS, withReadings, type GpuHistoryMap } from './thermal';

export interface ThermalPoll {
  /** The latest reply, or null before the first. */
  report: ThermalReport | null;
  /** The first poll failed before any reply came. */
  unavailable: boolean;
  /** Whole seconds from mounting to the latest reply. */
  watchSeconds: number;
  gpuHistory: GpuHistoryMap;
}

export function useThermalPoll(): ThermalPoll {
  const mounted = useMounted();
  const [report, setReport] = useState<ThermalReport | null>(null);
  const [unavailable, setUnavailable] = useState(false);
  const [watchSeconds, setWatchSeconds] = useState(0);
  const [gpuHistory, setGpuHistory] = useState<GpuHistoryMap>(() => new Map());
  const replied = useRef(false);

  useEffect(() => {
    const start = performance.now();
    const poll = () => {
      thermalReport().then(
        (reply) => {
          if (!mounted.current) return;
          replied.current = true;
          setGpuHistory((history) => withReadings(history, reply.gpus));
          setReport(reply);
          setUnavailable(false);
          setWatchSeconds(Math.floor((performance.now() - start) / 1000));
        },
        () => {
          if (mounted.current && !replied.current) setUnavailable(true);
        },
      );
    };
    poll();
    const timer = setInterval(poll, THERMAL_POLL_MS);
    return () => clearInterval(timer);
  }, [mounted]);

  return { report, unavailable, watchSeconds, gpuHistory };
}
