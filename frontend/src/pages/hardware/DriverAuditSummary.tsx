// The chips over the driver list: how much was examined, and how old the drivers are.
import { fillPlaceholders, type UiTexts } from '../../i18n';
import type { DriverAudit } from './driver_audit';
import { tierStyle } from './driver_list';

function Chip({ text, tier }: { text: string; tier?: string }) {
  const style = tier === undefined ? undefined : tierStyle(tier);
  return (
    <span
      className="rounded-full border border-line px-2.5 py-1 text-[11px] text-ink-2"
      style={style && { borderColor: style.border, color: style.text }}
    >
      {text}
    </span>
  );
}

export function DriverAuditSummary({ s, audit }: { s: UiTexts; audit: DriverAudit }) {
  const texts = s.hardware;
  const aging = audit.entries.filter((entry) => entry.tier === 'aging').length;
  const stale = audit.entries.filter((entry) => entry.tier === 'stale').length;
  return (
    <div className="flex flex-wrap gap-2" data-driver-summary>
      <Chip
        text={fillPlaceholders(texts.driversScannedAll, { total: audit.total_scanned, classes: audit.classes_scanned })}
      />
      <Chip text={fillPlaceholders(texts.driversCounted, { count: audit.entries.length })} />
      {aging > 0 && <Chip tier="aging" text={fillPlaceholders(texts.driversAging, { count: aging })} />}
      {stale > 0 && <Chip tier="stale" text={fillPlaceholders(texts.driversStale, { count: stale })} />}
      {audit.entries.length > 0 && aging === 0 && stale === 0 && <Chip tier="current" text={texts.driversAllCurrent} />}
    </div>
  );
}
