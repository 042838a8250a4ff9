// The `privacy` page: its category's tweak cards.
import type { PageProps } from '../../shell/types';
import { CategoryTweaks } from '../../features/tweaks/CategoryTweaks';

export function PrivacyPage(props: PageProps) {
  return (
    <div className="page-sections" data-page-body="privacy">
      <CategoryTweaks {...props} category="privacy" />
    </div>
  );
}
