// One die of the processor: its number, its level-3 cache and its threads; the die with the
// extra cache carries the V-Cache badge and the accent border.
import { fillPlaceholders, type UiTexts } from '../../i18n';
import { dieMegabytes } from './x3d_panel';

export interface DieCardProps {
  s: UiTexts;
  index: number;
  l3Bytes: number;
  threads: number;
  isVCache: boolean;
}

export function DieCard({ s, index, l3Bytes, threads, isVCache }: DieCardProps) {
  const texts = s.x3d;
  const frame = isVCache
    ? 'border-[color-mix(in_oklab,var(--accent)_45%,transparent)] bg-accent-soft'
    : 'border-line bg-raised';
  return (
    <div className={`min-w-[130px] flex-1 rounded-[11px] border px-3.5 py-3 ${frame}`} data-die={index} data-vcache={isVCache}>
      <div className="flex items-center justify-between gap-2 text-[12px] font-semibold text-ink-2">
        <span>{fillPlaceholders(texts.dieLabel, { index })}</span>
        {isVCache && (
          <span className="rounded border border-accent px-1.5 py-px text-[10px] uppercase tracking-[0.08em] text-accent" data-vcache-badge>
            {texts.vcacheBadge}
          </span>
        )}
      </div>
      <p className="mt-1.5 text-[20px] font-extrabold tabular-nums text-ink" data-die-cache>
        {fillPlaceholders(texts.dieCache, { mb: dieMegabytes(l3Bytes) })}
      </p>
      <p className="text-[11px] text-ink-3">{fillPlaceholders(texts.dieThreads, { count: threads })}</p>
    </div>
  );
}
