// The drawings of a graphics-card panel: the temperature gauge, the session's trace, one metric's
// bar and the verdict on the session.
import type { UiTexts } from '../../i18n';
import {
  classifySession,
  formatWatchTime,
  litSegments,
  roundHalfUp,
  tempColour,
  tempWord,
  tracePoints,
  verdictHint,
  verdictLabel,
  verdictStyle,
  type SessionSample,
} from './thermal';

const SEGMENTS = 34;

export function TemperatureGauge({ tempC, s }: { tempC: number; s: UiTexts }) {
  const colour = tempColour(tempC);
  const lit = litSegments(tempC);
  const rounded = roundHalfUp(tempC);
  const segments = Array.from({ length: SEGMENTS }, (_, k) => {
    const angle = ((170 + (k / (SEGMENTS - 1)) * 200) * Math.PI) / 180;
    const [cos, sin] = [Math.cos(angle), Math.sin(angle)];
    return (
      <line
        key={k}
        x1={90 + 56 * cos}
        y1={86 + 56 * sin}
        x2={90 + 70 * cos}
        y2={86 + 70 * sin}
        strokeWidth={4.2}
        strokeLinecap="round"
        stroke={k < lit ? colour : 'rgba(255, 255, 255, 0.08)'}
        style={{ transition: 'stroke 500ms' }}
      />
    );
  });
  return (
    <svg width={180} height={150} viewBox="0 0 180 146" role="img" aria-label={`${rounded} °C`} data-gpu-gauge>
      {segments}
      <text x={90} y={96} textAnchor="middle" fill={colour} fontSize={34} fontWeight={700} data-gpu-temp>
        {rounded}
        <tspan fontSize={18}>°</tspan>
      </text>
      <text
        x={90}
        y={118}
        textAnchor="middle"
        fill="rgba(255, 255, 255, 0.42)"
        fontSize={10}
        letterSpacing="0.18em"
        data-gpu-temp-word
      >
        {tempWord(tempC, s).toUpperCase()}
      </text>
    </svg>
  );
}

export function TemperatureSparkline({ samples }: { samples: readonly number[] }) {
  if (samples.length < 2) return <div className="h-[44px]" aria-hidden="true" />;
  const points = tracePoints(samples);
  const colour = tempColour(samples[samples.length - 1]);
  const line = points.map(([x, y]) => `${x},${y}`).join(' ');
  const lastX = points[points.length - 1][0];
  return (
    <svg
      className="block h-[44px] w-full"
      viewBox="0 0 560 44"
      preserveAspectRatio="none"
      aria-hidden="true"
      data-gpu-trace
    >
      <polygon points={`0,44 ${line} ${lastX},44`} fill={colour} fillOpacity={0.09} />
      <polyline
        points={line}
        fill="none"
        stroke={colour}
        strokeWidth={1.6}
        strokeLinejoin="round"
        strokeLinecap="round"
        vectorEffect="non-scaling-stroke"
      />
    </svg>
  );
}

export interface MetricBarProps {
  label: string;
  value: string;
  detail?: string;
  pct: number | null;
}

export function MetricBar({ label, value, detail, pct }: MetricBarProps) {
  return (
    <div data-metric={label}>
      {/* Label and value each stay on one line; the value moves under the label when both do not fit. */}
      <div className="flex flex-wrap items-baseline justify-between gap-x-2">
        <span className="text-[10.5px] font-semibold whitespace-nowrap uppercase tracking-[0.1em] text-ink-3" data-metric-label>
          {label}
        </span>
        <span className="text-[13px] font-semibold whitespace-nowrap tabular-nums" data-metric-value>
          {value}
        </span>
      </div>
      <div className="mt-1.5 h-[4px] overflow-hidden rounded-full bg-surface-2" data-metric-track>
        {pct !== null && (
          <div
            className="h-full rounded-full bg-accent"
            style={{ width: `${Math.min(Math.max(pct, 0), 100)}%`, transition: 'width 700ms' }}
            data-metric-fill
          />
        )}
      </div>
      {detail !== undefined && (
        <div className="mt-1 truncate text-[11px] text-ink-3" data-metric-detail>
          {detail}
        </div>
      )}
    </div>
  );
}

export function SessionVerdict({ s, seconds, samples }: { s: UiTexts; seconds: number; samples: readonly SessionSample[] }) {
  const texts = s.hardware;
  const verdict = classifySession(samples);
  const style = verdictStyle(verdict);
  const peak = samples.length > 0 ? Math.max(...samples.map((sample) => sample.tempC)) : null;
  return (
    <div className="mt-3 flex flex-wrap items-start gap-4 border-t border-line pt-3" data-verdict={verdict}>
      <div>
        <div className="text-[10.5px] uppercase tracking-[0.1em] text-ink-3">{texts.watchLabel}</div>
        <div className="text-[20px] font-semibold tabular-nums" data-watch-time>
          {formatWatchTime(seconds)}
        </div>
      </div>
      <div className="min-w-0 flex-1">
        <span
          className={`inline-flex items-center gap-1.5 rounded-full border px-2.5 py-0.5 text-[12px] ${style.text}`}
          style={{ borderColor: style.outline }}
        >
          <span className="h-[7px] w-[7px] rounded-full" style={{ background: style.dot }} aria-hidden="true" />
          {verdictLabel(verdict, s)}
        </span>
        <p className="mt-1 text-[11.5px] leading-relaxed text-ink-3">{verdictHint(verdict, s)}</p>
      </div>
      {peak !== null && (
        <div>
          <div className="text-[10.5px] uppercase tracking-[0.1em] text-ink-3">{texts.peakLabel}</div>
          <div className="text-[20px] font-semibold tabular-nums" style={{ color: tempColour(peak) }} data-peak>
            {roundHalfUp(peak)}°
          </div>
        </div>
      )}
    </div>
  );
}
