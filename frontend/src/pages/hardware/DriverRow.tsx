// One driver of the age list: name, class, provider, version and date, the age chip and the
// vendor's page when one is known.
import { fillPlaceholders, type UiTexts } from '../../i18n';
import type { DriverAuditEntry } from './driver_audit';
import { driverAgeText, tierStyle } from './driver_list';
import { openUrl } from './open_url';

export interface DriverRowProps {
  s: UiTexts;
  entry: DriverAuditEntry;
}

export function DriverRow({ s, entry }: DriverRowProps) {
  const chip = tierStyle(entry.tier);
  // The date is set whole: a line that wraps may break before or after it, never inside it.
  const [beforeDate, afterDate = ''] = s.hardware.driverInstalled
    .split('{date}')
    .map((part) => fillPlaceholders(part, { version: entry.version }));
  const url = entry.vendor_url;
  return (
    <li className="flex items-center gap-3 py-2.5" data-driver-row>
      <div className="min-w-0 flex-1">
        <div className="truncate text-[13px] font-semibold text-ink" title={entry.device}>
          {entry.device}
        </div>
        {/* Wraps rather than cuts: the installation date comes last and must stay readable. */}
        <div className="text-[11.5px] text-ink-3 [overflow-wrap:anywhere]">
          {entry.class} · {entry.provider} · {beforeDate}
          <span className="whitespace-nowrap" data-driver-date>
            {entry.date}
          </span>
          {afterDate}
        </div>
      </div>
      <span
        className="flex-none rounded-full border px-2.5 py-0.5 text-[11px] font-semibold tabular-nums"
        style={{ borderColor: chip.border, color: chip.text }}
        data-tier={entry.tier}
      >
        {driverAgeText(entry.age_days, s)}
      </span>
      {url !== null && (
        <button
          type="button"
          className="tool-secondary-action flex-none"
          onClick={() => void openUrl(url).catch(() => undefined)}
        >
          {s.hardware.vendorSite}
        </button>
      )}
    </li>
  );
}
