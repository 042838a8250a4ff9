// The `ui` page: its category's tweak cards.
import { CategoryTweaks } from '../../features/tweaks/CategoryTweaks';
import type { PageProps } from '../../shell/types';

export function UiPage(props: PageProps) {
  return (
    <div className="page-sections" data-page-body="ui">
      <CategoryTweaks {...props} category="ui" />
    </div>
  );
}
