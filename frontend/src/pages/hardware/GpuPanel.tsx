// One graphics card's panel: its temperature, four readings, the session's trace and verdict,
// and in the first card's panel the power-profile picker.
import type { ReactNode } from 'react';
import type { GpuReading } from '../../api/thermal';
import type { UiTexts } from '../../i18n';
import { fillPlaceholders } from '../../i18n/text';
import { MetricBar, SessionVerdict, TemperatureGauge, TemperatureSparkline } from './ThermalDrawings';
import { formatGb, roundHalfUp, type GpuHistory } from './thermal';

export interface GpuPanelProps {
  s: UiTexts;
  gpu: GpuReading;
  history: GpuHistory | undefined;
  watchSeconds: number;
  /** The picker, in the first card's panel only. */
  picker?: ReactNode;
}

const DASH = '—';

/** `part` / `whole` × 100 when both are known and the whole is above 0, else null. */
function percentOf(part: number | null, whole: number | null): number | null {
  return part !== null && whole !== null && whole > 0 ? (part / whole) * 100 : null;
}

const percentText = (pct: number | null) => (pct === null ? DASH : `${roundHalfUp(pct)}%`);

export function GpuPanel({ s, gpu, history, watchSeconds, picker }: GpuPanelProps) {
  const texts = s.hardware;
  const memoryPct = percentOf(gpu.vram_used_mb, gpu.vram_total_mb);
  const powerPct = percentOf(gpu.power_w, gpu.power_limit_w);
  const trace = history?.trace ?? [];
  return (
    <div className="@container rounded-[11px] bg-surface-1 p-4" data-gpu-panel={gpu.name}>
      <div className="flex items-start justify-between gap-3">
        <div className="min-w-0">
          <div className="text-[10.5px] font-semibold uppercase tracking-[0.14em] text-accent">{texts.gpuLabel}</div>
          <h2 className="truncate text-[15px] font-semibold" title={gpu.name}>
            {gpu.name}
          </h2>
          {gpu.driver_version !== null && gpu.driver_version !== '' && (
            <div className="text-[11.5px] text-ink-3">{fillPlaceholders(texts.gpuDriver, { version: gpu.driver_version })}</div>
          )}
        </div>
        <span className="shrink-0 rounded-full border border-line px-2 py-0.5 text-[10.5px] uppercase text-ink-2">
          {texts.liveBadge}
        </span>
      </div>
      <div className="mt-3 flex flex-col gap-4 @[361px]:flex-row @[361px]:items-center">
        {gpu.temp_c === null ? (
          <div className="flex h-[150px] w-[180px] shrink-0 items-center p-3 text-center text-[12px] text-ink-3" data-no-temp>
            {texts.noTempSensor}
          </div>
        ) : (
          <TemperatureGauge tempC={gpu.temp_c} s={s} />
        )}
        <div className="grid flex-1 grid-cols-2 gap-x-4 gap-y-3">
          <MetricBar label={texts.load} value={percentText(gpu.utilization_pct)} pct={gpu.utilization_pct} />
          <MetricBar
            label={texts.vram}
            value={percentText(memoryPct)}
            detail={
              gpu.vram_used_mb !== null && gpu.vram_total_mb !== null
                ? `${formatGb(gpu.vram_used_mb)} / ${formatGb(gpu.vram_total_mb)} GB`
                : undefined
            }
            pct={memoryPct}
          />
          <MetricBar
            label={texts.fan}
            value={percentText(gpu.fan_pct)}
            detail={gpu.fan_pct === 0 ? texts.fanIdle : undefined}
            pct={gpu.fan_pct}
          />
          <MetricBar
            label={texts.power}
            value={gpu.power_w === null ? DASH : `${roundHalfUp(gpu.power_w)} W`}
            detail={
              gpu.power_limit_w === null
                ? undefined
                : fillPlaceholders(texts.powerLimit, { limit: roundHalfUp(gpu.power_limit_w) })
            }
            pct={powerPct}
          />
        </div>
      </div>
      {trace.length >= 4 && (
        <div className="mt-3" data-gpu-trace-block>
          <div className="flex items-baseline justify-between text-[11px] text-ink-3">
            <span>{texts.traceLabel}</span>
            <span className="tabular-nums" data-trace-range>
              {fillPlaceholders(texts.traceRange, {
                min: roundHalfUp(Math.min(...trace)),
                max: roundHalfUp(Math.max(...trace)),
              })}
            </span>
          </div>
          <TemperatureSparkline samples={trace} />
        </div>
      )}
      <SessionVerdict s={s} seconds={watchSeconds} samples={history?.session ?? []} />
      {picker}
    </div>
  );
}
