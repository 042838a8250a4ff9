// The overall score as a dial of 40 ticks with a needle, counting up from 0 when shown.
import { GAUGE_TICKS, litTicks, needleAngle, scoreBand, tickAngle, tickHue } from './health_score';
import { useCountUp } from './use_count_up';

const CX = 90;
const CY = 90;
const COUNT_UP_MS = 1100;
const TICKS = Array.from({ length: GAUGE_TICKS }, (_, i) => {
  const a = (tickAngle(i) * Math.PI) / 180;
  const at = (r: number) => [CX + r * Math.cos(a), CY + r * Math.sin(a)];
  const [x1, y1] = at(62);
  const [x2, y2] = at(74);
  return { x1, y1, x2, y2 };
});

export function HealthScoreGauge({ score, verdict }: { score: number; verdict: string }) {
  const shown = useCountUp(score, COUNT_UP_MS);
  const lit = litTicks(shown);
  return (
    <svg className="health-gauge" viewBox="0 0 180 150" role="img" aria-label={`${score} / 100`}>
      {TICKS.map((tick, i) => (
        <line
          key={i}
          {...tick}
          strokeWidth={4.4}
          strokeLinecap="round"
          stroke={i < lit ? `hsl(${tickHue(i)} 80% 62%)` : 'rgba(255, 255, 255, 0.09)'}
          data-lit={i < lit}
        />
      ))}
      <line
        className="health-gauge-needle"
        x1={CX}
        y1={CY}
        x2={CX + 52}
        y2={CY}
        style={{ transform: `rotate(${needleAngle(shown)}deg)` }}
      />
      <circle className="health-gauge-hub" cx={CX} cy={CY} r={4.5} />
      <text className="health-gauge-value" data-band={scoreBand(score).name} x={CX} y={126} textAnchor="middle">
        {shown}
      </text>
      <text className="health-gauge-verdict" x={CX} y={144} textAnchor="middle">
        {verdict}
      </text>
    </svg>
  );
}
