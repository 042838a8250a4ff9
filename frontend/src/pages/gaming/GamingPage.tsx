// The `gaming` page: the game sessions panel, then its category's tweak cards.
import { CategoryTweaks } from '../../features/tweaks/CategoryTweaks';
import type { PageProps } from '../../shell/types';
import { GameSessionsPanel } from './GameSessionsPanel';

export function GamingPage(props: PageProps) {
  return (
    <div className="page-sections" data-page-body="gaming">
      <GameSessionsPanel s={props.s} />
      <CategoryTweaks {...props} category="gaming" />
    </div>
  );
}
