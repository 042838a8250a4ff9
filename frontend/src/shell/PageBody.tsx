// What stands under the header: the active page's sections, or, while a search is active,
// the tweak list with the search results on every page.
import type { ComponentType } from 'react';
import { TweakList } from '../features/tweaks/TweakList';
import { GamingPage } from '../pages/gaming/GamingPage';
import { HardwarePage } from '../pages/hardware/HardwarePage';
import { HealthPage } from '../pages/health/HealthPage';
import { LedgerPage } from '../pages/ledger/LedgerPage';
import { MaintenancePage } from '../pages/maintenance/MaintenancePage';
import { OverviewPage } from '../pages/overview/OverviewPage';
import { PerformancePage } from '../pages/performance/PerformancePage';
import { PrivacyPage } from '../pages/privacy/PrivacyPage';
import { ProfilesPage } from '../pages/profiles/ProfilesPage';
import { ScanPage } from '../pages/scan/ScanPage';
import { StartupPage } from '../pages/startup/StartupPage';
import { UiPage } from '../pages/ui/UiPage';
import type { PageKey, PageProps } from './types';

const PAGES: Record<PageKey, ComponentType<PageProps>> = {
  overview: OverviewPage,
  profiles: ProfilesPage,
  ledger: LedgerPage,
  scan: ScanPage,
  health: HealthPage,
  hardware: HardwarePage,
  performance: PerformancePage,
  gaming: GamingPage,
  privacy: PrivacyPage,
  ui: UiPage,
  startup: StartupPage,
  manutenzione: MaintenancePage,
};

export interface PageBodyProps extends PageProps {
  page: PageKey;
  query: string;
}

export function PageBody({ page, query, ...props }: PageBodyProps) {
  if (query.trim() !== '') return <TweakList s={props.s} tweaks={props.tweaks} query={query} busyId={props.busyId} onApply={props.onApply} />;
  const Page = PAGES[page];
  // Keyed by page, so a switch unmounts the old page's sections with all their state.
  return <Page key={page} {...props} />;
}
