// The `ui` page: the overlay and frame-counter panel, then its category's tweak cards.
import { CategoryTweaks } from '../../features/tweaks/CategoryTweaks';
import type { PageProps } from '../../shell/types';
import { HudControlsPanel } from './HudControlsPanel';

export function UiPage(props: PageProps) {
  return (
    <div className="page-sections" data-page-body="ui">
      <HudControlsPanel s={props.s} pushToast={props.pushToast} />
      <CategoryTweaks {...props} category="ui" />
    </div>
  );
}
