// The `hardware` page: its cards in their order, the driver age card before the download
// pages card.
import type { PageProps } from '../../shell/types';
import { DriverBoosterCard } from './DriverBoosterCard';
import { DriverUpdatesCard } from './DriverUpdatesCard';

export function HardwarePage({ s, pushToast }: PageProps) {
  return (
    <div className="page-sections" data-page-body="hardware">
      <DriverUpdatesCard s={s} pushToast={pushToast} />
      <DriverBoosterCard s={s} pushToast={pushToast} />
    </div>
  );
}
