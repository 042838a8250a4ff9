// The largest files under a chosen folder, from 100 MiB up; the ticked ones go to the Recycle Bin.
import { scanLargeFiles, type LargeFile } from '../../api/files';
import { fillPlaceholders, formatBytes, type UiTexts } from '../../i18n';
import type { PushToast } from '../../shell/types';
import { BinIcon } from './disk_icons';
import { FileRow } from './FileRow';
import { FinderHeader, MoveSelectedButton } from './FinderParts';
import { useFileFinder } from './file_finder';
import './file_finders.css';

/** The panel's own threshold, sent as `minBytes`: 100 MiB. */
export const LARGE_FILE_MIN_BYTES = 104857600;

const withoutPaths = (files: LargeFile[], gone: ReadonlySet<string>) => files.filter((file) => !gone.has(file.path));

export function LargeFileFinderPanel({ s, onToast }: { s: UiTexts; onToast: PushToast }) {
  const texts = s.largeFiles;
  const finder = useFileFinder<LargeFile>({
    scan: (root) => scanLargeFiles(root, LARGE_FILE_MIN_BYTES),
    without: withoutPaths,
    noneFoundText: () => fillPlaceholders(texts.noneFound, { size: formatBytes(LARGE_FILE_MIN_BYTES) }),
    deletedText: (result) =>
      fillPlaceholders(texts.deletedToast, { count: result.deleted_count, freed: formatBytes(result.freed_bytes) }),
    onToast,
  });
  const files = finder.results ?? [];

  return (
    <section className="tool-panel" data-testid="large-file-finder">
      <FinderHeader tint="fuchsia" icon={<BinIcon size={18} />} texts={texts} finder={finder} />
      {files.length > 0 && (
        <div className="finder-found">
          <p className="finder-muted">{fillPlaceholders(texts.foundCount, { count: files.length })}</p>
          <div className="finder-list">
            {files.map((file) => (
              <FileRow
                key={file.path}
                path={file.path}
                size={formatBytes(file.size)}
                ticked={finder.selection.includes(file.path)}
                onToggle={finder.toggle}
              />
            ))}
          </div>
          <MoveSelectedButton texts={texts} finder={finder} />
        </div>
      )}
    </section>
  );
}
