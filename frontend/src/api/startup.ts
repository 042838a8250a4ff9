// What Windows starts at sign-in or boot: the startup items and the scheduled tasks, each
// listed and switched on or off.
import { call } from './commands';

export interface StartupItem {
  name: string;
  command: string;
  scope: string;
  location: string;
  enabled: boolean;
  requires_admin: boolean;
  orphaned: boolean;
}

export interface ScheduledTaskEntry {
  path: string;
  name: string;
  command: string;
  author: string;
  enabled: boolean;
  trigger: string;
  requires_admin: boolean;
}

/** Where a startup item is switched: the fields of its row that name it. */
export interface StartupSwitch {
  scope: string;
  location: string;
  name: string;
  enabled: boolean;
}

export const listStartupItems = () => call('list_startup_items');
export const setStartupEnabled = (change: StartupSwitch) => call('set_startup_enabled', change);
export const listScheduledTasks = () => call('list_scheduled_tasks');
export const setScheduledTaskEnabled = (path: string, enabled: boolean) =>
  call('set_scheduled_task_enabled', { path, enabled });
