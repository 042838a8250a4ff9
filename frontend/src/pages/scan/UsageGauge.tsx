// One circular gauge: an arc from the top, clockwise, as long as the clamped percentage.
import { clampPercent, usageColour } from './system_monitor';

const RADIUS = 26;
const CIRCUMFERENCE = 2 * Math.PI * RADIUS;

export interface UsageGaugeProps {
  label: string;
  sublabel: string;
  pct: number | null;
}

export function UsageGauge({ label, sublabel, pct }: UsageGaugeProps) {
  const value = clampPercent(pct);
  return (
    <div className="usage-gauge" data-gauge={label}>
      <svg className="usage-gauge-dial" width={64} height={64} viewBox="0 0 64 64" aria-hidden="true">
        <circle className="usage-gauge-track" cx={32} cy={32} r={RADIUS} fill="none" strokeWidth={6} />
        <circle
          className="usage-gauge-arc"
          data-arc=""
          cx={32}
          cy={32}
          r={RADIUS}
          fill="none"
          stroke={usageColour(value)}
          strokeWidth={6}
          strokeLinecap="round"
          strokeDasharray={CIRCUMFERENCE}
          strokeDashoffset={CIRCUMFERENCE * (1 - value / 100)}
          transform="rotate(-90 32 32)"
        />
        <text className="usage-gauge-value" x={32} y={32} textAnchor="middle" dominantBaseline="central">
          {`${Math.round(value)}%`}
        </text>
      </svg>
      <div className="usage-gauge-copy">
        <span className="usage-gauge-label">{label}</span>
        <span className="usage-gauge-sublabel" title={sublabel}>
          {sublabel}
        </span>
      </div>
    </div>
  );
}
