// The `hardware` page: the intro, then its cards in their order. The cards mount two animation
// frames after the page, so that the intro and the skeleton draw before the cards start calling.
import { useEffect, useState } from 'react';
import type { PageProps } from '../../shell/types';
import { DriverBoosterCard } from './DriverBoosterCard';
import { DriverUpdatesCard } from './DriverUpdatesCard';
import { ThermalPowerCard } from './ThermalPowerCard';

export function HardwarePage({ s, pushToast }: PageProps) {
  const [ready, setReady] = useState(false);
  useEffect(() => {
    let frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(() => setReady(true));
    });
    return () => cancelAnimationFrame(frame);
  }, []);
  return (
    <section className="page-sections animate-card" data-page-body="hardware">
      <p className="text-[12.5px] leading-relaxed text-ink-2">{s.hardware.intro}</p>
      {ready ? (
        <>
          <ThermalPowerCard s={s} pushToast={pushToast} />
          <DriverUpdatesCard s={s} pushToast={pushToast} />
          <DriverBoosterCard s={s} pushToast={pushToast} />
        </>
      ) : (
        <div className="skeleton h-64 w-full" aria-hidden="true" data-hardware-skeleton />
      )}
    </section>
  );
}
