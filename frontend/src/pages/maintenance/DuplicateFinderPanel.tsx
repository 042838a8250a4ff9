// Groups of identical files under a chosen folder; the ticked copies go to the Recycle Bin.
// Nothing is ticked for the user: every ticked copy moves, all of a group's included.
import { scanDuplicates, type DuplicateGroup } from '../../api/files';
import { PanelHeader } from '../../components';
import { fillPlaceholders, formatBytes, type UiTexts } from '../../i18n';
import type { PushToast } from '../../shell/types';
import { CopiesIcon } from './disk_icons';
import { FileRow } from './FileRow';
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
      <PanelHeader
        icon={
          <span className="disk-card-icon" data-tint="sky">
            <CopiesIcon size={18} />
          </span>
        }
        title={texts.title}
        description={texts.description}
        actions={
          <button type="button" className="finder-action" data-tint="sky" disabled={finder.scanning} onClick={() => void finder.chooseAndScan()}>
            {finder.scanning ? texts.scanning : texts.chooseFolder}
          </button>
        }
      />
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
          <button
            type="button"
            className="finder-move"
            disabled={finder.selection.length === 0 || finder.deleting}
            onClick={() => void finder.moveSelected()}
          >
            {finder.deleting ? texts.deleting : fillPlaceholders(texts.moveSelected, { count: finder.selection.length })}
          </button>
        </div>
      )}
    </section>
  );
}
