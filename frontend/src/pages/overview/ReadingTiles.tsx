// The three reading tiles: processor, memory and the number of applied tweaks.
import type { ReactNode } from 'react';
import { TweakKindIcon } from '../../features/tweaks/TweakIcon';
import type { LangCode, UiTexts } from '../../i18n';
import { NavIcon } from '../../shell/nav_icons';
import type { PageKey, Sample, TweakDescriptor } from '../../shell/types';
import type { OverviewTexts } from './overview_texts';
import { MISSING, memoryAmounts, memoryPercent, percentOrNull, percentText } from './readings';
import { ReadingTrace } from './ReadingTrace';

interface TileProps {
  icon: ReactNode;
  label: string;
  value: string;
  caption: string;
  title?: string;
  tile: string;
  children: ReactNode;
}

function Tile({ icon, label, value, caption, title, tile, children }: TileProps) {
  return (
    <div className="panel min-w-0 p-4" title={title} data-reading={tile}>
      <div className="flex items-center gap-2 text-[12px] font-semibold text-ink-2">
        {icon}
        {label}
      </div>
      <div className="mt-2 text-[26px] font-semibold leading-tight text-ink tabular-nums" data-reading-value="">
        {value}
      </div>
      <div className="text-[11.5px] text-ink-3" data-reading-caption="">
        {caption}
      </div>
      {children}
    </div>
  );
}

export interface ReadingTilesProps {
  s: UiTexts;
  t: OverviewTexts;
  lang: LangCode;
  samples: readonly Sample[];
  tweaks: readonly TweakDescriptor[];
  onNavigate: (page: PageKey) => void;
}

function present(values: (number | null)[]): number[] {
  return values.filter((value): value is number => value !== null);
}

export function ReadingTiles({ s, t, lang, samples, tweaks, onNavigate }: ReadingTilesProps) {
  const newest = samples.at(-1);
  const cpu = newest === undefined ? null : percentOrNull(newest.cpu);
  const ram = newest === undefined ? null : memoryPercent(newest);
  const applied = tweaks.filter((tweak) => tweak.applied).length;
  return (
    <section aria-label={t.snapshot} className="grid grid-cols-2 gap-3 md:grid-cols-3">
      <Tile
        tile="cpu"
        icon={<TweakKindIcon kind="chip" size={16} />}
        label={s.systemMonitor.cpu}
        value={percentText(cpu, lang)}
        caption={cpu === null ? t.waiting : t.cpuUse}
      >
        <ReadingTrace tone="accent" values={present(samples.map((sample) => percentOrNull(sample.cpu)))} />
      </Tile>
      <Tile
        tile="ram"
        title={t.ramUse}
        icon={<NavIcon page="profiles" />}
        label={s.systemMonitor.ram}
        value={percentText(ram, lang)}
        caption={ram === null || newest === undefined ? t.waiting : memoryAmounts(newest, lang)}
      >
        <ReadingTrace tone="secondary" values={present(samples.map(memoryPercent))} />
      </Tile>
      <Tile
        tile="applied"
        icon={<NavIcon page="ledger" />}
        label={t.recorded}
        value={tweaks.length === 0 ? MISSING : applied.toLocaleString(lang, { maximumFractionDigits: 0 })}
        caption={tweaks.length === 0 ? t.waiting : t.recordedHint}
      >
        <button type="button" className="mt-2 text-[12px] font-semibold text-accent hover:underline" onClick={() => onNavigate('ledger')}>
          {t.viewChanges} ↗
        </button>
      </Tile>
    </section>
  );
}
