// The `health` page: the repair panel first, then the health score panel.
import type { PageProps } from '../../shell/types';
import { HealthPanel } from './HealthPanel';
import { healthPanelTexts } from './health_texts';
import { SystemRepairPanel } from './SystemRepairPanel';

export function HealthPage({ s, pushToast }: PageProps) {
  return (
    <div className="page-sections" data-page-body="health">
      <SystemRepairPanel s={s} pushToast={pushToast} />
      <HealthPanel {...healthPanelTexts(s.healthPanel)} />
    </div>
  );
}
