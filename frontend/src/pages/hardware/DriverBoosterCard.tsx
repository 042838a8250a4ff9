// The download pages card: its own audit, the ageing drivers with a known vendor page, and
// opening the picked drivers' pages a bounded number at a time. It downloads nothing.
import { useRef, useState } from 'react';
import { driverAudit } from '../../api/drivers';
import { PanelHeader } from '../../components';
import { fillPlaceholders, type UiTexts } from '../../i18n';
import { errorMessage } from '../../lib/errors';
import { useMounted } from '../../lib/hooks/use_mounted';
import type { PushToast } from '../../shell/types';
import { BusyButton } from './BusyButton';
import type { DriverAudit, DriverAuditEntry } from './driver_audit';
import {
  actionableRows,
  ageInYears,
  allDevicesSelected,
  openPages,
  pagesToOpen,
  toggleAllDevices,
  toggleDevice,
} from './driver_pages';
import { openUrl } from './open_url';

export interface DriverBoosterCardProps {
  s: UiTexts;
  pushToast: PushToast;
}

const CHIP_COLOURS: Readonly<Record<string, string>> = { stale: '#f87171', aging: '#fbbf24' };

function ActionableRow({ entry, checked, onToggle }: { entry: DriverAuditEntry; checked: boolean; onToggle: () => void }) {
  return (
    <li>
      <label className="flex items-center gap-3 py-2" data-booster-row>
        <input type="checkbox" checked={checked} onChange={onToggle} />
        <span className="min-w-0 flex-1">
          <span className="block truncate text-[13px] font-semibold text-ink" title={entry.device}>
            {entry.device}
          </span>
          <span className="block truncate text-[11.5px] text-ink-3">
            {entry.class} · {entry.provider} · {entry.version}
          </span>
        </span>
        <span className="flex-none text-[11.5px] font-semibold tabular-nums" style={{ color: CHIP_COLOURS[entry.tier] }}>
          {ageInYears(entry.age_days)}
        </span>
      </label>
    </li>
  );
}

export function DriverBoosterCard({ s, pushToast }: DriverBoosterCardProps) {
  const [audit, setAudit] = useState<DriverAudit | null>(null);
  const [scanning, setScanning] = useState(false);
  const [selectedDevices, setSelectedDevices] = useState<Set<string>>(() => new Set());
  const scanRunning = useRef(false);
  const opening = useRef(false);
  const mounted = useMounted();
  const texts = s.driverBooster;

  const rows = actionableRows(audit?.entries);
  const allSelected = allDevicesSelected(rows, selectedDevices);
  const pages = pagesToOpen(rows, selectedDevices);

  const scanDrivers = () => {
    if (scanRunning.current) return;
    scanRunning.current = true;
    setScanning(true);
    setSelectedDevices(new Set());
    driverAudit()
      .then(
        (reply) => {
          if (!mounted.current) return;
          setAudit(reply);
          if (reply.entries.every((entry) => entry.tier === 'current')) pushToast('success', texts.allCurrent);
        },
        (error: unknown) => {
          if (mounted.current) pushToast('error', errorMessage(error));
        },
      )
      .finally(() => {
        scanRunning.current = false;
        if (mounted.current) setScanning(false);
      });
  };

  const openSelectedPages = () => {
    if (opening.current || pages.length === 0) return;
    opening.current = true;
    void openPages(rows, selectedDevices, openUrl)
      .then((result) => {
        if (!mounted.current) return;
        if (result.total > result.opened) {
          setSelectedDevices(result.selected);
          pushToast('success', fillPlaceholders(texts.openedCapped, { opened: result.opened, total: result.total }));
        } else {
          pushToast('success', fillPlaceholders(texts.opened, { count: result.opened }));
        }
      })
      .finally(() => {
        opening.current = false;
      });
  };

  const counter = fillPlaceholders(texts.selectedCount, { selected: selectedDevices.size, total: rows.length });
  return (
    <section className="tool-panel" aria-busy={scanning} data-card="driver-pages">
      <PanelHeader
        title={texts.title}
        description={texts.subtitle}
        actions={<BusyButton busy={scanning} label={texts.scan} busyLabel={texts.scanning} onClick={scanDrivers} />}
      />
      {audit !== null && rows.length === 0 && <p className="tool-status">{texts.nothingActionable}</p>}
      {rows.length > 0 && (
        <div className="border-t border-line pt-3">
          <div className="flex flex-wrap items-center justify-between gap-2 text-[11.5px]">
            <button
              type="button"
              className="text-accent underline-offset-2 hover:underline"
              onClick={() => setSelectedDevices((chosen) => toggleAllDevices(rows, chosen))}
            >
              {allSelected ? texts.selectNone : texts.selectAll}
            </button>
            <span className="text-ink-3 tabular-nums" data-booster-counter>
              {counter}
              {pages.length > 0 && ` · ${fillPlaceholders(texts.pagesForSelection, { pages: pages.length })}`}
            </span>
          </div>
          <ul className="mt-2 max-h-72 divide-y divide-line overflow-y-auto">
            {rows.map((entry, index) => (
              <ActionableRow
                key={`${index}:${entry.device}`}
                entry={entry}
                checked={selectedDevices.has(entry.device)}
                onToggle={() => setSelectedDevices((chosen) => toggleDevice(chosen, entry.device))}
              />
            ))}
          </ul>
          <button
            type="button"
            className="tool-primary-action mt-3 w-full disabled:opacity-40"
            disabled={pages.length === 0}
            onClick={openSelectedPages}
          >
            {fillPlaceholders(texts.openSelected, { count: pages.length })}
          </button>
        </div>
      )}
      <p className="mt-3 text-[11.5px] leading-relaxed text-ink-3">{texts.note}</p>
    </section>
  );
}
