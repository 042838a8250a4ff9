// The programs Windows starts at sign-in, as `list_startup_items` sends them, and what the
// startup items panel derives from them.
import type { StartupItem } from '../../api/startup';
import { rowsMatching } from './list_filter';

export type { StartupItem };

/** Names one row across reloads: the same name may start from several places. */
export function startupRowKey(item: StartupItem): string {
  return `${item.scope}:${item.location}:${item.name}`;
}

/** A Startup-folder entry loses one shortcut ending; Run values keep their name. */
export function startupDisplayName(item: StartupItem): string {
  return item.location === 'folder' ? item.name.replace(/\.(lnk|url)$/i, '') : item.name;
}

export function startupSearchText(item: StartupItem): string {
  return `${startupDisplayName(item)} ${item.command}`;
}

export interface StartupListView {
  /** Items whose program still exists, in reply order. */
  visible: StartupItem[];
  /** Visible items matching the query. */
  shown: StartupItem[];
  hiddenCount: number;
  enabledCount: number;
}

export function startupListView(items: readonly StartupItem[], query: string): StartupListView {
  const visible = items.filter((item) => !item.orphaned);
  return {
    visible,
    shown: rowsMatching(visible, startupSearchText, query),
    hiddenCount: items.length - visible.length,
    enabledCount: visible.filter((item) => item.enabled).length,
  };
}
