// What the duplicate finder and the large-file finder share: choosing a folder and scanning it,
// ticking files, and moving the ticked ones to the Recycle Bin.
import { useState } from 'react';
import type { CleanupResult } from '../../api/cleanup';
import { openFileDialog } from '../../api/desktop';
import { deleteFiles } from '../../api/files';
import { errorMessage } from '../../lib/errors';
import { useMounted } from '../../lib/hooks/use_mounted';
import type { PushToast } from '../../shell/types';

export interface FileFinderOptions<Row> {
  scan: (root: string) => Promise<Row[]>;
  /** The rows left once `gone` paths have left the list. */
  without: (rows: Row[], gone: ReadonlySet<string>) => Row[];
  noneFoundText: () => string;
  deletedText: (result: CleanupResult) => string;
  onToast: PushToast;
}

export function useFileFinder<Row>({ scan, without, noneFoundText, deletedText, onToast }: FileFinderOptions<Row>) {
  const [scanning, setScanning] = useState(false);
  const [results, setResults] = useState<Row[] | null>(null);
  const [selection, setSelection] = useState<string[]>([]);
  const [deleting, setDeleting] = useState(false);
  const mounted = useMounted();

  const chooseAndScan = async () => {
    let chosen: string | string[] | null;
    try {
      chosen = await openFileDialog({ directory: true, multiple: false });
    } catch (error) {
      onToast('error', errorMessage(error));
      return;
    }
    if (typeof chosen !== 'string' || !mounted.current) return;
    setScanning(true);
    setResults(null);
    setSelection([]);
    try {
      const rows = await scan(chosen);
      if (mounted.current) setResults(rows);
      if (rows.length === 0) onToast('success', noneFoundText());
    } catch (error) {
      onToast('error', errorMessage(error));
    } finally {
      if (mounted.current) setScanning(false);
    }
  };

  const toggle = (path: string) =>
    setSelection((ticked) => (ticked.includes(path) ? ticked.filter((p) => p !== path) : [...ticked, path]));

  const moveSelected = async () => {
    const paths = selection;
    setDeleting(true);
    try {
      const result = await deleteFiles(paths);
      // Nothing moved of what was ticked is no success, though the text is the same.
      onToast(result.deleted_count === 0 && result.skipped_count > 0 ? 'error' : 'success', deletedText(result));
      if (mounted.current) {
        const gone = new Set(paths);
        setResults((rows) => (rows === null ? rows : without(rows, gone)));
        setSelection([]);
      }
    } catch (error) {
      onToast('error', errorMessage(error));
    } finally {
      if (mounted.current) setDeleting(false);
    }
  };

  return { scanning, results, selection, deleting, chooseAndScan, toggle, moveSelected };
}
