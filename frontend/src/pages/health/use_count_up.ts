// A number that counts up to its target, one step per animation frame.
import { useEffect, useState } from 'react';
import { countUpValue } from './health_score';

/**
 * Runs from 0 to `target` over `durationMs` with a cubic ease-out, one state update per frame
 * and none once the duration is over. Restarts from 0 when either argument changes; the frames
 * stop with the owner's unmount.
 */
export function useCountUp(target: number, durationMs: number): number {
  const key = `${target}/${durationMs}`;
  const [frame, setFrame] = useState({ key, value: 0 });
  useEffect(() => {
    const start = performance.now();
    let request = requestAnimationFrame(function step() {
      const elapsed = performance.now() - start;
      setFrame({ key, value: countUpValue(target, elapsed, durationMs) });
      if (elapsed < durationMs) request = requestAnimationFrame(step);
    });
    return () => cancelAnimationFrame(request);
  }, [key, target, durationMs]);
  return frame.key === key ? frame.value : 0;
}
