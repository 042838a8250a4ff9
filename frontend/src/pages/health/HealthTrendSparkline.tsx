// The trend of the overall score: the newest 30 values scaled to their own range, coloured by
// the band of the newest. Decorative; the score beside it carries the meaning.
import { scoreBand, trendPoints } from './health_score';

export function HealthTrendSparkline({ points }: { points: readonly number[] }) {
  const line = trendPoints(points);
  if (line === '') return null;
  const colour = scoreBand(points[points.length - 1]).line;
  const [x, y] = line.slice(line.lastIndexOf(' ') + 1).split(',');
  return (
    <svg className="health-trend" width={168} height={34} viewBox="0 0 168 34" aria-hidden="true" focusable="false">
      <polyline
        points={line}
        fill="none"
        stroke={colour}
        strokeWidth={1.6}
        strokeLinejoin="round"
        strokeLinecap="round"
        opacity={0.75}
      />
      <circle cx={x} cy={y} r={2.4} fill={colour} />
    </svg>
  );
}
