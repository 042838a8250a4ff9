// The `performance` page: its category's tweak cards.
import { CategoryTweaks } from '../../features/tweaks/CategoryTweaks';
import type { PageProps } from '../../shell/types';

export function PerformancePage(props: PageProps) {
  return (
    <div className="page-sections" data-page-body="performance">
      <CategoryTweaks {...props} category="performance" />
    </div>
  );
}
