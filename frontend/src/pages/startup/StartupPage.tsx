// The `startup` page: the programs that start with Windows, then the scheduled tasks that do
// the same from Task Scheduler. The two lists load and switch independently.
import type { PageProps } from '../../shell/types';
import { ScheduledTasksPanel } from './ScheduledTasksPanel';
import { StartupItemsPanel } from './StartupItemsPanel';
import './startup.css';

export function StartupPage({ s, pushToast }: PageProps) {
  return (
    <div className="page-sections startup-page" data-page-body="startup">
      <StartupItemsPanel s={s} pushToast={pushToast} />
      <ScheduledTasksPanel s={s} pushToast={pushToast} />
    </div>
  );
}
