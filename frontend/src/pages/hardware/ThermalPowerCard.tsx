// The thermal card: the live readings of the processor and the graphics cards, or a plain
// statement of which sensor this PC lacks.
import type { UiTexts } from '../../i18n';
import type { PushToast } from '../../shell/types';
import { GpuPanel } from './GpuPanel';
import { PowerProfilePicker } from './PowerProfilePicker';
import { roundHalfUp, tempColour } from './thermal';
import { usePowerInfo } from './use_power_info';
import { useThermalPoll } from './use_thermal_poll';

export interface ThermalPowerCardProps {
  s: UiTexts;
  pushToast: PushToast;
}

function ProcessorPanel({ s, tempC }: { s: UiTexts; tempC: number | null }) {
  const texts = s.hardware;
  return (
    <div className="rounded-[11px] bg-surface-1 p-4" data-cpu-panel>
      <div className="text-[10.5px] font-semibold uppercase tracking-[0.14em] text-accent">{texts.cpuLabel}</div>
      {tempC === null ? (
        <p className="mt-2 text-[12.5px] leading-relaxed text-ink-2">{texts.cpuNoSensor}</p>
      ) : (
        <div className="mt-1 flex items-baseline gap-3">
          <span className="text-[34px] font-bold tabular-nums" style={{ color: tempColour(tempC) }} data-cpu-temp>
            {roundHalfUp(tempC)}°
          </span>
          <span className="text-[12px] text-ink-3">{texts.cpuAcpiSource}</span>
        </div>
      )}
    </div>
  );
}

export function ThermalPowerCard({ s, pushToast }: ThermalPowerCardProps) {
  const { report, unavailable, watchSeconds, gpuHistory } = useThermalPoll();
  const [powerInfo, refreshPowerInfo] = usePowerInfo();
  const texts = s.hardware;
  let body;
  if (unavailable) {
    body = <p className="tool-status">{texts.thermalsUnavailable}</p>;
  } else if (report === null) {
    body = <div className="h-[248px] animate-pulse rounded-[11px] bg-surface-1" aria-hidden="true" />;
  } else {
    body = (
      <div className="grid gap-3">
        {report.gpus.map((gpu, index) => (
          <GpuPanel
            key={`${index}:${gpu.name}`}
            s={s}
            gpu={gpu}
            history={gpuHistory.get(gpu.name)}
            watchSeconds={watchSeconds}
            picker={
              index === 0 &&
              powerInfo?.supported === true && (
                <PowerProfilePicker s={s} info={powerInfo} onApplied={refreshPowerInfo} pushToast={pushToast} />
              )
            }
          />
        ))}
        <ProcessorPanel s={s} tempC={report.cpu_temp_c} />
        {report.gpu_source === 'none' && <p className="text-[12px] leading-relaxed text-ink-3">{texts.noGpuTool}</p>}
      </div>
    );
  }
  return (
    <section className="tool-panel" data-card="thermal">
      {body}
    </section>
  );
}
