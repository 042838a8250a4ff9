// The `performance` page: its category's tweak cards.
import type { PageProps } from '../../shell/types';
import { CategoryTweaks } from '../../features/tweaks/CategoryTweaks';

export function PerformancePage(props: PageProps) {
  return (
    <div className="page-sections" data-page-body="performance">
      <CategoryTweaks {...props} category="performance" />
    </div>
  );
}
