// The file tools: the duplicate and large-file scans of a folder, moving chosen files to the
// Recycle Bin and shredding them.
import type { CleanupResult } from './cleanup';
import { call } from './commands';

/** Files of `size` bytes each with the same contents, in the order the folder walk met them. */
export interface DuplicateGroup {
  size: number;
  paths: string[];
}

export interface LargeFile {
  path: string;
  size: number;
}

/** The answer of `shred_files`. */
export interface ShredResult {
  shredded_count: number;
  skipped_count: number;
  bytes_overwritten: number;
  touched_ssd: boolean;
}

export const scanDuplicates = (root: string) => call('scan_duplicates', { root });
export const scanLargeFiles = (root: string, minBytes: number) => call('scan_large_files', { root, minBytes });
export const deleteFiles = (paths: string[]): Promise<CleanupResult> => call('delete_files', { paths });
export const shredFiles = (paths: string[]) => call('shred_files', { paths });
