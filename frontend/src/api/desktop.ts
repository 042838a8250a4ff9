// The host's desktop services: the window's own operations, the native file dialogs and the
// default browser.
import { call } from './commands';

/** The operations the frameless window asks of its host. */
export type WindowOperation = 'minimize' | 'toggle_maximize' | 'close' | 'start_dragging' | 'internal_toggle_maximize';

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface SaveDialogOptions {
  defaultPath?: string;
  filters?: FileFilter[];
}

export interface OpenDialogOptions extends SaveDialogOptions {
  multiple?: boolean;
  directory?: boolean;
}

export const windowOperation = (operation: WindowOperation) => call(`plugin:window|${operation}`);
export const isMaximized = () => call('plugin:window|is_maximized');

// The native file dialogs resolve to what the user chose, or null on cancel.

/** The chosen path, a list of paths with `multiple`, or null. */
export function openFileDialog(options: OpenDialogOptions): Promise<string | string[] | null> {
  return call('plugin:dialog|open', { options: Object.freeze(options) });
}

export function saveFileDialog(options: SaveDialogOptions): Promise<string | null> {
  return call('plugin:dialog|save', { options: Object.freeze(options) });
}

/** Opens `url` in the default browser; the caller decides which addresses may go out. */
export const openUrl = (url: string) => call('plugin:opener|open_url', { url });
