// What stands under the header: the active page's sections, or, while a search is active,
// the tweak list with the search results on every page. Each page is a chunk of its own,
// fetched the first time it is shown.
import { Suspense } from 'react';
import { TweakList } from '../features/tweaks/TweakList';
import { lazyPage, type LazyPage } from './lazy_page';
import type { PageKey, PageProps } from './types';

export const PAGES: Record<PageKey, LazyPage<PageProps>> = {
  overview: lazyPage(() => import('../pages/overview/OverviewPage').then((page) => page.OverviewPage)),
  profiles: lazyPage(() => import('../pages/profiles/ProfilesPage').then((page) => page.ProfilesPage)),
  ledger: lazyPage(() => import('../pages/ledger/LedgerPage').then((page) => page.LedgerPage)),
  scan: lazyPage(() => import('../pages/scan/ScanPage').then((page) => page.ScanPage)),
  health: lazyPage(() => import('../pages/health/HealthPage').then((page) => page.HealthPage)),
  hardware: lazyPage(() => import('../pages/hardware/HardwarePage').then((page) => page.HardwarePage)),
  performance: lazyPage(() => import('../pages/performance/PerformancePage').then((page) => page.PerformancePage)),
  gaming: lazyPage(() => import('../pages/gaming/GamingPage').then((page) => page.GamingPage)),
  privacy: lazyPage(() => import('../pages/privacy/PrivacyPage').then((page) => page.PrivacyPage)),
  ui: lazyPage(() => import('../pages/ui/UiPage').then((page) => page.UiPage)),
  startup: lazyPage(() => import('../pages/startup/StartupPage').then((page) => page.StartupPage)),
  manutenzione: lazyPage(() => import('../pages/maintenance/MaintenancePage').then((page) => page.MaintenancePage)),
};

export interface PageBodyProps extends PageProps {
  page: PageKey;
  query: string;
}

export function PageBody({ page, query, ...props }: PageBodyProps) {
  const Page = PAGES[page];
  // Keyed by page, so a switch unmounts the old page's sections with all their state. Until a
  // page's chunk is here (the first time it is shown) the header stands over an empty page;
  // the first page's chunk is fetched before the window's first render.
  return (
    <Suspense fallback={null}>
      {query.trim() !== '' ? (
        <TweakList s={props.s} tweaks={props.tweaks} query={query} busyId={props.busyId} onApply={props.onApply} />
      ) : (
        <Page key={page} {...props} />
      )}
    </Suspense>
  );
}
