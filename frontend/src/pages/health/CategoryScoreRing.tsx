// A category's score as a ring filled clockwise from the top, with the number inside.
import { scoreBand } from './health_score';

const R = 12.5;
const CIRCUMFERENCE = 2 * Math.PI * R;

export function CategoryScoreRing({ score }: { score: number }) {
  const band = scoreBand(score);
  const arc = (CIRCUMFERENCE * Math.min(100, Math.max(0, score))) / 100;
  return (
    <svg className="health-ring" width={30} height={30} viewBox="0 0 30 30" role="img" aria-label={String(score)}>
      <circle cx={15} cy={15} r={R} fill="none" strokeWidth={3} stroke="rgba(255, 255, 255, 0.08)" />
      <circle
        className="health-ring-arc"
        cx={15}
        cy={15}
        r={R}
        fill="none"
        strokeWidth={3}
        strokeLinecap="round"
        stroke={band.line}
        strokeDasharray={`${arc} ${CIRCUMFERENCE}`}
        transform="rotate(-90 15 15)"
        opacity={score > 0 ? 1 : 0}
      />
      <text x={15} y={15} dy="0.35em" textAnchor="middle" data-band={band.name}>
        {score}
      </text>
    </svg>
  );
}
