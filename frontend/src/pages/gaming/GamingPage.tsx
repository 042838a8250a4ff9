// The `gaming` page: the game sessions panel, the processor boost panel, the 3D V-Cache panel,
// then its category's tweak cards.
import { CategoryTweaks } from '../../features/tweaks/CategoryTweaks';
import { BOOST_PANEL_TWEAK_ID } from '../../features/tweaks/shown_tweaks';
import type { PageProps } from '../../shell/types';
import { GameSessionsPanel } from './GameSessionsPanel';
import { TurboBoostPanel } from './TurboBoostPanel';
import { X3dPanel } from './X3dPanel';

export function GamingPage(props: PageProps) {
  const boostApplied = props.tweaks.some((tweak) => tweak.id === BOOST_PANEL_TWEAK_ID && tweak.applied);
  return (
    <div className="page-sections" data-page-body="gaming">
      <GameSessionsPanel s={props.s} />
      <TurboBoostPanel s={props.s} applied={boostApplied} onChanged={props.onChanged} pushToast={props.pushToast} />
      <X3dPanel s={props.s} pushToast={props.pushToast} />
      <CategoryTweaks {...props} category="gaming" />
    </div>
  );
}
