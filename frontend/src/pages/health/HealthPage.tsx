// The `health` page: the repair panel first; the health panel follows it.
import type { PageProps } from '../../shell/types';
import { SystemRepairPanel } from './SystemRepairPanel';

export function HealthPage({ s, pushToast }: PageProps) {
  return (
    <div className="page-sections" data-page-body="health">
      <SystemRepairPanel s={s} pushToast={pushToast} />
    </div>
  );
}
