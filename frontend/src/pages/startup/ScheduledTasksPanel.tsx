// The Task Scheduler's logon and boot tasks outside Windows' own folder, each switched on or
// off in Task Scheduler; nothing is deleted.
import { useState } from 'react';
import { listScheduledTasks, setScheduledTaskEnabled } from '../../api/startup';
import { AdminBadge } from '../../components';
import type { UiTexts } from '../../i18n';
import { NavIcon } from '../../shell/nav_icons';
import type { PushToast } from '../../shell/types';
import { rowsMatching } from './list_filter';
import { taskDetail, taskSearchText, triggerLabel } from './scheduled_tasks';
import { SwitchListPanel } from './SwitchListPanel';
import { RowChip, SwitchRow } from './SwitchRow';
import { useSwitchList } from './use_switch_list';

export interface ScheduledTasksPanelProps {
  s: UiTexts;
  pushToast: PushToast;
}

export function ScheduledTasksPanel({ s, pushToast }: ScheduledTasksPanelProps) {
  const list = useSwitchList({ list: listScheduledTasks, refreshMinMs: 0, pushToast });
  const [query, setQuery] = useState('');
  const shown = rowsMatching(list.rows, taskSearchText, query);
  const texts = s.scheduledTasks;

  return (
    <SwitchListPanel
      s={s}
      texts={texts}
      notes={<p>{texts.note}</p>}
      loaded={list.loaded}
      refreshing={list.refreshing}
      error={list.error}
      onRefresh={() => void list.refresh()}
      total={list.rows.length}
      enabledCount={list.rows.filter((task) => task.enabled).length}
      shownCount={shown.length}
      query={query}
      onQuery={setQuery}
    >
      {shown.map((task, index) => (
        <SwitchRow
          key={task.path}
          s={s}
          index={index}
          tone="task"
          icon={<NavIcon page="ledger" />}
          title={task.name}
          chips={
            <>
              <RowChip>{triggerLabel(s, task.trigger)}</RowChip>
              {task.requires_admin && <AdminBadge label={s.badges.admin} />}
            </>
          }
          detail={taskDetail(task)}
          enabled={task.enabled}
          busy={list.busyKey === task.path}
          onToggle={() =>
            void list.change(task.path, () => setScheduledTaskEnabled(task.path, !task.enabled))
          }
        />
      ))}
    </SwitchListPanel>
  );
}
