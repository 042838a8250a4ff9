// The host's updater and the restart: the update banner's only way to them.
import { invokeWithProgress } from '../host';
import { call } from './commands';

/** A newer version the release feed offers; `rid` names it in the host until the program ends. */
export interface UpdateRecord {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: unknown;
}

/** One progress message of the download, in the order the host sent them. */
export type DownloadEvent =
  | { event: 'Started'; data: { contentLength: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

/** The update record, or null when no newer version is published. */
export const checkForUpdate = () => call('plugin:updater|check');

/** Downloads, verifies and installs; on Windows the program ends before this settles. */
export function downloadAndInstall(rid: number, onEvent: (event: DownloadEvent) => void): Promise<unknown> {
  return invokeWithProgress('plugin:updater|download_and_install', { rid }, 'onEvent', (message) =>
    onEvent(message as DownloadEvent),
  );
}

/** Ends the program and starts it again. */
export const restartProgram = () => call('plugin:process|restart');
