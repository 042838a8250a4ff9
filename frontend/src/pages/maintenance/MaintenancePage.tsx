// The maintenance page: its category's tweak cards, then the drive tools, one card per cleanup
// target, the DNS flush, the browser cleanup, the cookie cleaner, the application caches, and the
// duplicate and large-file finders.
import { CategoryTweaks } from '../../features/tweaks/CategoryTweaks';
import { textFor } from '../../i18n';
import { MAINTENANCE, type PageProps } from '../../shell/types';
import { AppCachePanel } from './AppCachePanel';
import { BrowserCleanupCard } from './BrowserCleanupCard';
import { CleanupTargetCard } from './CleanupTargetCard';
import { CookieCleanerPanel } from './CookieCleanerPanel';
import { DnsFlushCard } from './DnsFlushCard';
import { DriveTools } from './DriveTools';
import { DuplicateFinderPanel } from './DuplicateFinderPanel';
import { LargeFileFinderPanel } from './LargeFileFinderPanel';

export function MaintenancePage(props: PageProps) {
  const { s, pushToast, cleanupTargets, busyId, onRun } = props;
  return (
    <div className="page-sections" data-page-body={MAINTENANCE}>
      <CategoryTweaks {...props} category={MAINTENANCE} />
      <DriveTools s={s} onToast={pushToast} />
      {cleanupTargets.map((target) => (
        <CleanupTargetCard
          key={target.id}
          s={s}
          info={target}
          text={textFor(s.cleanup, target.id, target.name, target.description)}
          busy={busyId === target.id}
          onRun={onRun}
        />
      ))}
      <DnsFlushCard s={s} onToast={pushToast} />
      <BrowserCleanupCard s={s} onToast={pushToast} />
      <CookieCleanerPanel s={s} onToast={pushToast} />
      <AppCachePanel s={s} onToast={pushToast} />
      <DuplicateFinderPanel s={s} onToast={pushToast} />
      <LargeFileFinderPanel s={s} onToast={pushToast} />
    </div>
  );
}
