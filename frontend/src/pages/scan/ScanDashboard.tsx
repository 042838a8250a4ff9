// Four quick facts of this PC, each from one back-end call made when the page opens: how full
// each drive is, how many startup items run, how long Windows has been up, and the newest
// ledger entries. Each call fails on its own and silently.
import { useEffect, useState, type ReactNode } from 'react';
import type { AuditEntry } from '../../api/audit_log';
import type { DriveInfo } from '../../api/maintenance';
import type { StartupItem } from '../../api/startup';
import { listAuditLog } from '../../api/audit_log';
import { listDrives } from '../../api/maintenance';
import { listStartupItems } from '../../api/startup';
import { systemStats } from '../../api/system';
import { fillPlaceholders, formatBytes, type UiTexts } from '../../i18n';
import { replyGuard } from '../../lib/hooks/reply_guard';
import { MAINTENANCE, type PageKey } from '../../shell/types';
import {
  dashboardActionLabel,
  driveBarColour,
  DRIVE_WARN_FRACTION,
  formatEntryTime,
  formatUptime,
  LONG_UPTIME_DAYS,
  usedFraction,
} from './scan_dashboard';
import './scan.css';

const SHOWN_ENTRIES = 5;

interface DashboardTileProps {
  title: string;
  onAction?: () => void;
  actionLabel?: string;
  children: ReactNode;
}

export function DashboardTile({ title, onAction, actionLabel, children }: DashboardTileProps) {
  return (
    <div className="dash-tile">
      <div className="dash-tile-head">
        <span className="dash-tile-title">{title}</span>
        {onAction && actionLabel && (
          <button type="button" className="dash-tile-action" onClick={onAction}>
            {actionLabel} →
          </button>
        )}
      </div>
      {children}
    </div>
  );
}

export interface ScanDashboardProps {
  s: UiTexts;
  onNavigate: (page: PageKey) => void;
}

export function ScanDashboard({ s, onNavigate }: ScanDashboardProps) {
  const [drives, setDrives] = useState<DriveInfo[] | null>(null);
  const [startup, setStartup] = useState<StartupItem[] | null>(null);
  const [uptime, setUptime] = useState<number | null>(null);
  const [entries, setEntries] = useState<AuditEntry[] | null>(null);
  useEffect(() => {
    const guard = replyGuard();
    // All four at once, each stored as it arrives.
    guard.follow(listDrives(), setDrives, () => setDrives([]));
    guard.follow(listStartupItems(), setStartup, () => setStartup([]));
    guard.follow(systemStats(), (stats) => setUptime(stats.uptime_secs));
    guard.follow(listAuditLog(), setEntries, () => setEntries([]));
    return guard.cancel;
  }, []);

  if (!drives?.length && !startup?.length && uptime === null) return null;
  const enabled = startup?.filter((item) => item.enabled).length ?? 0;
  return (
    <section className="scan-dashboard" data-testid="scan-dashboard">
      {drives && drives.length > 0 && (
        <DashboardTile title={s.scan.dashDrivesTitle} actionLabel={s.scan.dashManage} onAction={() => onNavigate(MAINTENANCE)}>
          {drives.map((drive) => {
            const fraction = usedFraction(drive.total_bytes, drive.free_bytes);
            return (
              <div key={drive.letter} className="dash-drive" data-drive={drive.letter}>
                <div className="dash-drive-line">
                  <strong>{drive.letter}</strong>
                  <span>
                    {fillPlaceholders(s.scan.dashFreeOf, {
                      free: formatBytes(drive.free_bytes),
                      total: formatBytes(drive.total_bytes),
                    })}
                    {fraction >= DRIVE_WARN_FRACTION && <span className="dash-almost-full">{s.scan.dashAlmostFull}</span>}
                  </span>
                </div>
                <div className="dash-bar">
                  <div
                    className="dash-bar-fill"
                    data-colour={driveBarColour(fraction)}
                    style={{ width: `${Math.min(100, Math.round(fraction * 100))}%` }}
                  />
                </div>
              </div>
            );
          })}
        </DashboardTile>
      )}
      {startup && startup.length > 0 && (
        <DashboardTile title={s.scan.dashStartupTitle} actionLabel={s.scan.dashManage} onAction={() => onNavigate('startup')}>
          <p className="dash-figure">
            {enabled}
            <small>/ {startup.length}</small>
          </p>
          <p className="dash-note">{fillPlaceholders(s.scan.dashStartupCount, { on: enabled, total: startup.length })}</p>
        </DashboardTile>
      )}
      {uptime !== null && (
        <DashboardTile title={s.scan.dashUptimeTitle}>
          <p className="dash-figure">{formatUptime(s, uptime)}</p>
          {uptime >= LONG_UPTIME_DAYS * 86_400 && <p className="dash-note dash-uptime-hint">{s.scan.dashUptimeLongHint}</p>}
        </DashboardTile>
      )}
      {entries !== null && (
        <DashboardTile title={s.scan.dashHistoryTitle}>
          {entries.length === 0 ? (
            <p className="dash-note">{s.scan.dashHistoryEmpty}</p>
          ) : (
            <ul className="dash-history">
              {entries.slice(0, SHOWN_ENTRIES).map((entry, index) => (
                <li key={`${entry.ts}-${index}`} className="dash-history-row" title={entry.detail}>
                  <span className="dash-history-mark" data-success={entry.success}>
                    {entry.success ? '✓' : '✗'}
                  </span>
                  <span className="dash-history-action">{dashboardActionLabel(s, entry.action)}</span>
                  {/* Cut only when longer than the tile: then the target is its own tooltip, unless the row's detail is. */}
                  <span className="dash-history-target" title={entry.detail ? undefined : entry.target}>
                    {entry.target}
                  </span>
                  <span className="dash-history-time">{formatEntryTime(entry.ts)}</span>
                </li>
              ))}
            </ul>
          )}
        </DashboardTile>
      )}
    </section>
  );
}
