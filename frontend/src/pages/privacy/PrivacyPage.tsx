// The `privacy` page: its category's tweak cards.
import { CategoryTweaks } from '../../features/tweaks/CategoryTweaks';
import type { PageProps } from '../../shell/types';

export function PrivacyPage(props: PageProps) {
  return (
    <div className="page-sections" data-page-body="privacy">
      <CategoryTweaks {...props} category="privacy" />
    </div>
  );
}
