// The host's native file dialogs. Each resolves to what the user chose, or null on cancel.
import { invoke } from '../../host';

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

/** The chosen path, a list of paths with `multiple`, or null. */
export function openFileDialog(options: OpenDialogOptions): Promise<string | string[] | null> {
  return invoke<string | string[] | null>('plugin:dialog|open', { options: Object.freeze(options) });
}

export function saveFileDialog(options: SaveDialogOptions): Promise<string | null> {
  return invoke<string | null>('plugin:dialog|save', { options: Object.freeze(options) });
}

export const PROFILE_FILE_FILTERS: FileFilter[] = [{ name: 'Zintrel profile', extensions: ['json'] }];
