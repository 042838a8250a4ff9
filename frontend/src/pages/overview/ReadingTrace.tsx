// A small line chart of percentages: two grid lines, and the values once there are two.
import { sparklinePoints } from '../../lib/sparkline';

export function ReadingTrace({ values, tone }: { values: readonly number[]; tone: 'accent' | 'secondary' }) {
  return (
    <svg className="mt-2 block h-9 w-full" viewBox="0 0 180 36" preserveAspectRatio="none" aria-hidden="true">
      <g className="stroke-line" strokeWidth={1} vectorEffect="non-scaling-stroke">
        <line x1={0} x2={180} y1={34} y2={34} vectorEffect="non-scaling-stroke" />
        <line x1={0} x2={180} y1={17} y2={17} vectorEffect="non-scaling-stroke" />
      </g>
      {values.length >= 2 && (
        <polyline
          data-trace=""
          points={sparklinePoints(values, 180, 32, 100)}
          fill="none"
          className={tone === 'accent' ? 'stroke-accent' : 'stroke-ink-2'}
          strokeWidth={1.6}
          strokeLinecap="round"
          strokeLinejoin="round"
          vectorEffect="non-scaling-stroke"
        />
      )}
    </svg>
  );
}
