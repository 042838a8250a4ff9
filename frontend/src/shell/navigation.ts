// The twelve pages in their four sidebar groups, in sidebar order. A page's label is also
// its page title.
import type { UiTexts } from '../i18n';
import type { PageKey } from './types';

type TabKey = keyof UiTexts['tabs'];

export interface NavGroup {
  label: TabKey;
  primary: boolean;
  pages: PageKey[];
}

export const NAV_GROUPS: readonly NavGroup[] = [
  { label: 'groupWorkspace', primary: true, pages: ['overview', 'profiles', 'ledger'] },
  { label: 'groupMonitor', primary: false, pages: ['scan', 'health', 'hardware'] },
  { label: 'groupOptimize', primary: false, pages: ['performance', 'gaming', 'privacy', 'ui'] },
  { label: 'groupManage', primary: false, pages: ['startup', 'manutenzione'] },
];

export const ALL_PAGES: readonly PageKey[] = NAV_GROUPS.flatMap((group) => group.pages);

export function pageLabel(s: UiTexts, page: PageKey): string {
  return s.tabs[page];
}

/** Pages whose header shows the applied-tweak counter only during a search. */
export function hidesCounter(page: PageKey): boolean {
  return page === 'overview' || page === 'startup';
}
