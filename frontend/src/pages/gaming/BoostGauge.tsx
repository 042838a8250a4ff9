// The processor boost panel's dial: the scale with its red zone, the value arc and the needle,
// brighter while the boost is engaged.
import { useId } from 'react';
import { dialAngle, dialArc, dialPoint, needlePoints } from './boost_gauge';

export interface BoostGaugeProps {
  /** 0 to 1. */
  value: number;
  engaged: boolean;
}

const FADE = 'stroke 500ms ease-out, fill 500ms ease-out, stroke-width 500ms ease-out, filter 500ms ease-out';
const HOT = 0.8;
const TICKS = Array.from({ length: 21 }, (_, k) => k);
const LABELS = [0, 0.25, 0.5, 0.75, 1];

/** Fills the box it is given, which sets the dial's size. */
export function BoostGauge({ value, engaged }: BoostGaugeProps) {
  const id = useId();
  const gradient = `${id}-gradient`;
  const hub = `${id}-hub`;
  const needle = needlePoints(value)
    .map((point) => `${point.x},${point.y}`)
    .join(' ');
  return (
    <svg className="block h-full w-full" viewBox="0 0 160 160" aria-hidden="true" data-boost-gauge>
      <defs>
        <linearGradient id={gradient} x1="0" y1="0" x2="1" y2="1">
          <stop offset="0%" stopColor="#fbbf24" />
          <stop offset="55%" stopColor="#fb7185" />
          <stop offset="100%" stopColor="#ef4444" />
        </linearGradient>
        <radialGradient id={hub}>
          <stop offset="0%" stopColor="#475569" />
          <stop offset="100%" stopColor="#0f172a" />
        </radialGradient>
      </defs>
      <circle
        cx="80"
        cy="80"
        r="70"
        stroke={engaged ? 'rgba(251,146,60,0.55)' : 'rgba(255,255,255,0.06)'}
        strokeWidth={engaged ? 1.5 : 1}
        fill={engaged ? 'rgba(251,146,60,0.05)' : 'rgba(255,255,255,0.02)'}
        style={{ transition: FADE, filter: engaged ? 'drop-shadow(0 0 10px rgba(251,146,60,0.35))' : 'none' }}
      />
      <path d={dialArc(0, 1, 62)} fill="none" stroke="rgba(255,255,255,0.08)" strokeWidth="7" strokeLinecap="round" data-track />
      <path
        d={dialArc(HOT, 1, 62)}
        fill="none"
        stroke={engaged ? 'rgba(251,146,60,0.95)' : 'rgba(239,68,68,0.35)'}
        strokeWidth={engaged ? 8.5 : 7}
        strokeLinecap="round"
        style={{ transition: FADE, filter: engaged ? 'drop-shadow(0 0 7px rgba(251,146,60,0.8))' : 'none' }}
      />
      {engaged && (
        <path d={dialArc(0, 1, 70)} fill="none" stroke={`url(#${gradient})`} strokeWidth="2" strokeLinecap="round" opacity="0.5" />
      )}
      {TICKS.map((k) => {
        const v = k / 20;
        const major = k % 5 === 0;
        const outer = dialPoint(dialAngle(v), 55);
        const inner = dialPoint(dialAngle(v), major ? 46 : 51);
        return (
          <line
            key={k}
            x1={outer.x}
            y1={outer.y}
            x2={inner.x}
            y2={inner.y}
            stroke={v >= HOT ? 'rgba(248,113,113,0.8)' : 'rgba(255,255,255,0.32)'}
            strokeWidth={major ? 2 : 1}
            strokeLinecap="round"
          />
        );
      })}
      {LABELS.map((v) => {
        const at = dialPoint(dialAngle(v), 37);
        return (
          <text
            key={v}
            x={at.x}
            y={at.y + 3}
            textAnchor="middle"
            fontSize="8"
            fontWeight="700"
            style={{ fontVariantNumeric: 'tabular-nums' }}
            fill={v >= HOT ? 'rgba(248,113,113,0.8)' : 'rgba(148,163,184,0.75)'}
          >
            {Math.round(v * 100)}
          </text>
        );
      })}
      {value > 0.002 && (
        <>
          <path
            d={dialArc(0, value, 62)}
            fill="none"
            stroke={`url(#${gradient})`}
            strokeWidth="11"
            strokeLinecap="round"
            opacity={engaged ? 0.4 : 0.18}
            style={{ filter: 'blur(4px)' }}
          />
          <path d={dialArc(0, value, 62)} fill="none" stroke={`url(#${gradient})`} strokeWidth="6" strokeLinecap="round" data-value-arc />
        </>
      )}
      <polygon
        points={needle}
        fill={engaged ? '#fb923c' : '#cbd5e1'}
        style={{ filter: engaged ? 'drop-shadow(0 0 4px rgba(251,146,60,0.7))' : 'none' }}
        data-needle
      />
      <circle cx="80" cy="80" r="7.5" fill={`url(#${hub})`} stroke={engaged ? '#fb923c' : '#64748b'} strokeWidth="2" />
      <circle cx="80" cy="80" r="2" fill={engaged ? '#fbbf24' : '#94a3b8'} />
    </svg>
  );
}
