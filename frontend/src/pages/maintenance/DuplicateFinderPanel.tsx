// Groups of identical files under a chosen folder; the ticked copies go to the Recycle Bin.
// Nothing is ticked for the user: every ticked copy moves, all of a group's included.
import { scanDuplicates, type DuplicateGroup } from '../../api/files';
import { fillPlaceholders, formatBytes, type UiTexts } from '../../i18n';
import type { PushToast } from '../../shell/types';
import { CopiesIcon } from './disk_icons';
import { FileRow } from './FileRow';
import { FinderHeader, MoveSelectedButton } from './FinderParts';
import { useFileFinder } from './file_finder';
import './file_finders.css';

const withoutPaths = (groups: DuplicateGroup[], gone: ReadonlySet<string>) =>
  groups
    .map((group) => ({ ...group, paths: group.paths.filter((path) => !gone.has(path)) }))
    .filter((group) => group.paths.length >= 2);

export function DuplicateFinderPanel({ s, onToast }: { s: UiTexts; onToast: PushToast }) {
  const texts = s.duplicateFinder;
  const finder = useFileFinder<DuplicateGroup>({
    scan: scanDuplicates,
    without: withoutPaths,
    noneFoundText: () => texts.noneFound,
    deletedText: (result) =>
      fillPlaceholders(texts.deletedToast, { count: result.deleted_count, freed: formatBytes(result.freed_bytes) }),
    onToast,
  });
  const groups = finder.results ?? [];

  return (
    <section className="tool-panel" data-testid="duplicate-finder">
      <FinderHeader tint="sky" icon={<CopiesIcon size={18} />} texts={texts} finder={finder} />
      {groups.length > 0 && (
        <div className="finder-list">
          {groups.map((group) => (
            <div key={group.paths[0]} className="finder-group" data-testid="duplicate-group">
              <p className="finder-muted">{fillPlaceholders(texts.copies, { count: group.paths.length, size: formatBytes(group.size) })}</p>
              {group.paths.map((path) => (
                <FileRow key={path} path={path} ticked={finder.selection.includes(path)} onToggle={finder.toggle} />
              ))}
            </div>
          ))}
          <MoveSelectedButton texts={texts} finder={finder} />
        </div>
      )}
    </section>
  );
}
