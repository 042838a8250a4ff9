// The `gaming` page: its category's tweak cards.
import { CategoryTweaks } from '../../features/tweaks/CategoryTweaks';
import type { PageProps } from '../../shell/types';

export function GamingPage(props: PageProps) {
  return (
    <div className="page-sections" data-page-body="gaming">
      <CategoryTweaks {...props} category="gaming" />
    </div>
  );
}
