// The `overview` page: the latest readings, the applied count, three signposts and the
// newest entries of the change ledger.
import type { PageProps } from '../../shell/types';
import { NextSteps } from './NextSteps';
import { overviewTexts } from './overview_texts';
import { ReadingTiles } from './ReadingTiles';
import { RecentActivity } from './RecentActivity';

export function OverviewPage({ s, lang, tweaks, samples, onNavigate }: PageProps) {
  const t = overviewTexts[lang];
  return (
    <div className="page-sections flex flex-col gap-6" data-page-body="overview">
      <header>
        <p className="text-[11px] font-semibold tracking-[.08em] text-accent">{t.eyebrow}</p>
        <h2 className="mt-1 text-[22px] font-semibold text-ink">{t.title}</h2>
        <p className="mt-1 text-[13px] text-ink-3">{t.introduction}</p>
      </header>
      <ReadingTiles s={s} t={t} lang={lang} samples={samples} tweaks={tweaks} onNavigate={onNavigate} />
      <NextSteps t={t} onNavigate={onNavigate} />
      <RecentActivity s={s} t={t} lang={lang} tweaks={tweaks} onNavigate={onNavigate} />
    </div>
  );
}
