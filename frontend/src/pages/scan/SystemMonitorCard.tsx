// The live gauges of processor, memory and system drive, with the processor's name, the
// Windows version and the time since Windows started. Polls on its own while shown.
import { fillPlaceholders, type UiTexts } from '../../i18n';
import { formatGbPair, sharePercent, uptimeText } from './system_monitor';
import { UsageGauge } from './UsageGauge';
import { useSystemStats } from './use_system_stats';
import './scan.css';

export function SystemMonitorCard({ s }: { s: UiTexts }) {
  const stats = useSystemStats();
  if (stats === null) {
    return <section className="tool-panel system-monitor system-monitor-waiting" data-testid="system-monitor" aria-busy="true" />;
  }
  return (
    <section className="tool-panel system-monitor" data-testid="system-monitor">
      <div className="system-monitor-gauges">
        <UsageGauge
          label={s.systemMonitor.cpu}
          sublabel={fillPlaceholders(s.systemMonitor.cores, { count: stats.cpu_cores })}
          pct={stats.cpu_usage}
        />
        <UsageGauge
          label={s.systemMonitor.ram}
          sublabel={formatGbPair(stats.ram_used, stats.ram_total)}
          pct={sharePercent(stats.ram_used, stats.ram_total)}
        />
        <UsageGauge
          label={s.systemMonitor.disk}
          sublabel={formatGbPair(stats.disk_used, stats.disk_total)}
          pct={sharePercent(stats.disk_used, stats.disk_total)}
        />
      </div>
      <p className="system-monitor-foot">
        <span className="system-monitor-cpu" title={stats.cpu_name}>
          {stats.cpu_name}
        </span>
        <span aria-hidden="true">•</span>
        <span>{stats.os_name}</span>
        <span aria-hidden="true">•</span>
        <span className="system-monitor-uptime">
          {s.systemMonitor.uptime} {uptimeText(s, stats.uptime_secs)}
        </span>
      </p>
    </section>
  );
}
