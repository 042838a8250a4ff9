// The header with its scan button and the move button that both file finders draw alike.
import type { ReactNode } from 'react';
import { PanelHeader } from '../../components';
import { fillPlaceholders } from '../../i18n';
import type { useFileFinder } from './file_finder';

type Finder = ReturnType<typeof useFileFinder<unknown>>;

interface FinderTexts {
  title: string;
  description: string;
  scanning: string;
  chooseFolder: string;
  deleting: string;
  moveSelected: string;
}

export function FinderHeader({ tint, icon, texts, finder }: { tint: string; icon: ReactNode; texts: FinderTexts; finder: Finder }) {
  return (
    <PanelHeader
      icon={
        <span className="disk-card-icon" data-tint={tint}>
          {icon}
        </span>
      }
      title={texts.title}
      description={texts.description}
      actions={
        <button type="button" className="finder-action" data-tint={tint} disabled={finder.scanning} onClick={() => void finder.chooseAndScan()}>
          {finder.scanning ? texts.scanning : texts.chooseFolder}
        </button>
      }
    />
  );
}

export function MoveSelectedButton({ texts, finder }: { texts: FinderTexts; finder: Finder }) {
  return (
    <button
      type="button"
      className="finder-move"
      disabled={finder.selection.length === 0 || finder.deleting}
      onClick={() => void finder.moveSelected()}
    >
      {finder.deleting ? texts.deleting : fillPlaceholders(texts.moveSelected, { count: finder.selection.length })}
    </button>
  );
}
