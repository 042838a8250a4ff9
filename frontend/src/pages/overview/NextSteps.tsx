// Three signposts: the scan as the main one, the gaming page and the profiles beside it.
import type { ReactNode } from 'react';
import { NavIcon } from '../../shell/nav_icons';
import type { PageKey } from '../../shell/types';
import type { OverviewTexts } from './overview_texts';

function RowLink({ icon, title, description, onClick }: { icon: ReactNode; title: string; description: string; onClick: () => void }) {
  return (
    <button type="button" className="panel panel-hover group flex w-full items-start gap-3 p-4 text-left" onClick={onClick}>
      <span className="icon-module flex h-9 w-9 flex-none items-center justify-center">{icon}</span>
      <span className="min-w-0 flex-1">
        <span className="block text-[13px] font-bold text-ink">{title}</span>
        <span className="block text-[12px] text-ink-3">{description}</span>
      </span>
      <span className="text-ink-3" aria-hidden="true">
        ↗
      </span>
    </button>
  );
}

export function NextSteps({ t, onNavigate }: { t: OverviewTexts; onNavigate: (page: PageKey) => void }) {
  return (
    <section>
      <h2 className="mb-3 text-[14px] font-semibold text-ink">{t.next}</h2>
      <div className="grid gap-3 md:grid-cols-2">
        <div className="panel flex flex-col gap-2 p-5">
          <span className="icon-module flex h-10 w-10 items-center justify-center">
            <NavIcon page="performance" />
          </span>
          <h3 className="type-card text-ink">{t.scanTitle}</h3>
          <p className="text-[12.5px] text-ink-3">{t.scanDescription}</p>
          <button type="button" className="tool-primary-action mt-auto self-start" onClick={() => onNavigate('scan')}>
            {t.scanAction} →
          </button>
        </div>
        <div className="flex flex-col gap-3">
          <RowLink icon={<NavIcon page="overview" />} title={t.gamingTitle} description={t.gamingDescription} onClick={() => onNavigate('gaming')} />
          <RowLink icon={<NavIcon page="profiles" />} title={t.profilesTitle} description={t.profilesDescription} onClick={() => onNavigate('profiles')} />
        </div>
      </div>
    </section>
  );
}
