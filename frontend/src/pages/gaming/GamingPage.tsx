// The `gaming` page: its category's tweak cards.
import type { PageProps } from '../../shell/types';
import { CategoryTweaks } from '../../features/tweaks/CategoryTweaks';

export function GamingPage(props: PageProps) {
  return (
    <div className="page-sections" data-page-body="gaming">
      <CategoryTweaks {...props} category="gaming" />
    </div>
  );
}
