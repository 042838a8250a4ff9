// The running step's percentage over time, with the estimated finish as a dashed line to 100 %.
import { useEffect, useId, useRef, useState } from 'react';
import { clockTimeFormat, formatDuration, type RepairSample } from './repair_job_store';

export interface RepairProgressChartProps {
  samples: readonly RepairSample[];
  startedAt: number | null;
  now: number;
  finishAt: number | null;
  stalled: boolean;
}

const HEIGHT = 112;
const LEFT = 12;
const TOP = 20;
const PLOT_HEIGHT = 68;
const BOTTOM = TOP + PLOT_HEIGHT;
const TOOLTIP_MARGIN = 48;

/** Where moments and percentages of one step land in a chart `width` pixels wide. */
export function chartScale(width: number, startedAt: number, now: number, finishAt: number | null) {
  const span = Math.max(1, Math.max(now, finishAt ?? now) - startedAt);
  const plotWidth = Math.max(1, width - 2 * LEFT);
  return {
    span,
    plotWidth,
    x: (t: number) => LEFT + ((t - startedAt) / span) * plotWidth,
    y: (p: number) => TOP + (1 - p / 100) * PLOT_HEIGHT,
    timeAt: (x: number) => startedAt + ((x - LEFT) / plotWidth) * span,
  };
}

/** About one point per 2 px: every k-th sample, the last one always kept. */
export function thinSamples(samples: readonly RepairSample[], plotWidth: number): RepairSample[] {
  const k = Math.max(1, Math.ceil(samples.length / Math.max(1, plotWidth / 2)));
  return samples.filter((_, index) => index % k === 0 || index === samples.length - 1);
}

/** The percentage of the last sample taken at or before `t`, the first sample when none is. */
export function percentAt(samples: readonly RepairSample[], t: number): number {
  let found = samples[0].p;
  for (const sample of samples) {
    if (sample.t > t) break;
    found = sample.p;
  }
  return found;
}

function useWidth() {
  const box = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState<number | null>(null);
  useEffect(() => {
    const element = box.current;
    if (element === null) return;
    const measure = () => setWidth(element.clientWidth > 0 ? element.clientWidth : null);
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  return [box, width] as const;
}

const fixed = (value: number) => value.toFixed(1);

export function RepairProgressChart({ samples, startedAt, now, finishAt, stalled }: RepairProgressChartProps) {
  const [box, width] = useWidth();
  const [hoverX, setHoverX] = useState<number | null>(null);
  const gradient = useId();
  const empty = startedAt === null || samples.length === 0;

  let drawing = null;
  let hover = null;
  if (startedAt !== null && samples.length > 0 && width !== null) {
    const scale = chartScale(width, startedAt, now, finishAt);
    const last = samples[samples.length - 1].p;
    const points = [...thinSamples(samples, scale.plotWidth), { t: now, p: last }].map(
      (sample) => `${fixed(scale.x(sample.t))},${fixed(scale.y(sample.p))}`,
    );
    const currentX = fixed(scale.x(now));
    const currentY = fixed(scale.y(last));
    const area = `M${points[0].split(',')[0]},${BOTTOM} L${points.join(' L')} L${currentX},${BOTTOM} Z`;
    drawing = (
      <>
        <defs>
          <linearGradient id={gradient} x1="0" y1="0" x2="0" y2="1">
            <stop offset="0%" stopColor="var(--accent)" stopOpacity="0.22" />
            <stop offset="100%" stopColor="var(--accent)" stopOpacity="0" />
          </linearGradient>
        </defs>
        <path d={area} fill={`url(#${gradient})`} stroke="none" />
        <polyline className="repair-chart-line" points={points.join(' ')} fill="none" />
        {finishAt !== null && (
          <>
            <line
              className="repair-chart-forecast"
              x1={currentX}
              y1={currentY}
              x2={fixed(scale.x(finishAt))}
              y2={fixed(scale.y(100))}
            />
            <circle className="repair-chart-target" cx={fixed(scale.x(finishAt))} cy={fixed(scale.y(100))} r="3.5" />
          </>
        )}
        <g className="repair-chart-now" data-stalled={stalled}>
          <circle className="repair-chart-halo" cx={currentX} cy={currentY} r="7" />
          <circle cx={currentX} cy={currentY} r="3.5" />
        </g>
      </>
    );
    if (hoverX !== null && hoverX >= LEFT) {
      const t = scale.timeAt(hoverX);
      if (t <= now) {
        const left = Math.min(Math.max(hoverX, TOOLTIP_MARGIN), width - TOOLTIP_MARGIN);
        hover = (
          <>
            <div className="repair-chart-hairline" style={{ left: hoverX, top: TOP, height: PLOT_HEIGHT }} />
            <div className="repair-chart-tooltip" style={{ left }}>
              {formatDuration(t - startedAt)} · {Math.floor(percentAt(samples, t))}%
            </div>
          </>
        );
      }
    }
  }

  return (
    <div
      ref={box}
      className="repair-chart"
      style={{ height: HEIGHT }}
      data-empty={empty}
      onPointerMove={(event) => setHoverX(event.clientX - event.currentTarget.getBoundingClientRect().left)}
      onPointerLeave={() => setHoverX(null)}
    >
      <svg width="100%" height={HEIGHT} aria-hidden="true" focusable="false">
        {[0, 50, 100].map((p) => (
          <line key={p} className="repair-chart-grid" x1={LEFT} x2="100%" y1={TOP + (1 - p / 100) * PLOT_HEIGHT} y2={TOP + (1 - p / 100) * PLOT_HEIGHT} />
        ))}
        {drawing}
      </svg>
      {empty && <div className="repair-chart-sweep" style={{ top: BOTTOM - 1 }} />}
      <span className="repair-chart-label repair-chart-label-top">100%</span>
      {startedAt !== null && (
        <span className="repair-chart-label repair-chart-label-bottom">{clockTimeFormat(startedAt)}</span>
      )}
      {hover}
    </div>
  );
}
