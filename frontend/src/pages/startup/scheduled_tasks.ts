// The logon and boot tasks of Task Scheduler, as `list_scheduled_tasks` sends them.
import type { ScheduledTaskEntry } from '../../api/startup';
import type { UiTexts } from '../../i18n';

export type { ScheduledTaskEntry };

export function taskSearchText(task: ScheduledTaskEntry): string {
  return `${task.name} ${task.command} ${task.path}`;
}

/** What the detail block shows: the program, or the task's path when it names none. */
export function taskDetail(task: ScheduledTaskEntry): string {
  return task.command !== '' ? task.command : task.path;
}

export function triggerLabel(s: UiTexts, trigger: string): string {
  return trigger === 'boot' ? s.scheduledTasks.triggerBoot : s.scheduledTasks.triggerLogon;
}
