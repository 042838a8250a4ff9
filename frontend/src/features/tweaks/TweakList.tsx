// The tweak cards of a category page, or, while a search is active, the matching cards of all
// categories. Page items that follow the cards (the privacy notice) come in as children; the
// empty message closes the list.
import type { ReactNode } from 'react';
import { fillPlaceholders, type UiTexts } from '../../i18n';
import type { PageKey, TweakDescriptor } from '../../shell/types';
import { toggleOpenChanges, useOpenChangesId } from './open_changes';
import { announcesEmptyCategory, displayedTexts, searchNeedle, shownTweaks } from './shown_tweaks';
import { TweakCard } from './TweakCard';
import './tweaks.css';

export interface TweakListProps {
  s: UiTexts;
  tweaks: TweakDescriptor[];
  query: string;
  /** The page shown; in search mode it does not matter which. */
  page?: PageKey;
  busyId: string | null;
  onApply: (tweak: TweakDescriptor) => Promise<void>;
  children?: ReactNode;
}

export function TweakList({ s, tweaks, query, page = 'overview', busyId, onApply, children }: TweakListProps) {
  const openId = useOpenChangesId();
  const shown = shownTweaks(s, tweaks, page, query);
  const needle = searchNeedle(query);
  let empty: string | null = null;
  if (shown.length === 0) {
    if (needle !== '') empty = fillPlaceholders(s.search.noResults, { query: needle });
    else if (announcesEmptyCategory(page)) empty = s.emptyCategory;
  }
  return (
    <div className="tweak-list" data-search-query={needle}>
      {shown.map((tweak, index) => (
        <TweakCard
          key={tweak.id}
          s={s}
          tweak={tweak}
          index={index}
          texts={displayedTexts(s, tweak)}
          changesOpen={openId === tweak.id}
          busy={busyId === tweak.id}
          onToggleChanges={() => toggleOpenChanges(tweak.id)}
          onApply={(target) => void onApply(target)}
        />
      ))}
      {needle === '' && children}
      {empty !== null && <p className="tweak-list-empty">{empty}</p>}
    </div>
  );
}
