// The memory card: memory in use with its recent trace, a manual clean, and the choice of
// the automatic clean's interval with that clean's status. The clean itself goes through
// the shell's one-at-a-time guard, so it never runs beside an automatic one.
import { useState } from 'react';
import { fillPlaceholders, formatBytes, type UiTexts } from '../../i18n';
import { errorMessage } from '../../lib/errors';
import { useClock } from '../../lib/hooks/use_clock';
import { ramAutoIntervals } from '../../prefs/preferences';
import { cleanRamOnce, ramAutoLabel, type RamCleanResult } from '../../shell/ram_auto';
import type { PushToast, RamAutoStatus, Sample } from '../../shell/types';
import { useMounted } from '../../lib/hooks/use_mounted';
import {
  autoStatusLines,
  freedText,
  ramFigures,
  ramTraceArea,
  ramTracePoints,
  TRACE_HEIGHT,
  TRACE_WIDTH,
} from './ram_card';
import { ChipIcon } from './scan_icons';
import './scan.css';

// Only decides whether the due text shows; the automatic clean keeps its own time.
const CLOCK_PERIOD_MS = 15_000;

export interface RamCleanerCardProps {
  s: UiTexts;
  samples: readonly Sample[];
  autoMinutes: number;
  onChangeAuto: (minutes: number) => void;
  auto: RamAutoStatus | null;
  pushToast: PushToast;
}

function RamTrace({ samples }: { samples: readonly Sample[] }) {
  const points = ramTracePoints(samples);
  return (
    <svg
      className="ram-trace"
      viewBox={`0 0 ${TRACE_WIDTH} ${TRACE_HEIGHT}`}
      preserveAspectRatio="none"
      aria-hidden="true"
    >
      {points !== '' && (
        <>
          <polygon className="ram-trace-area" points={ramTraceArea(points)} />
          <polyline
            className="ram-trace-line"
            data-trace=""
            points={points}
            fill="none"
            strokeWidth={1.5}
            strokeLinejoin="round"
            strokeLinecap="round"
          />
        </>
      )}
    </svg>
  );
}

function AutoStatus({ s, auto, clock }: { s: UiTexts; auto: RamAutoStatus; clock: number }) {
  const lines = autoStatusLines(s, auto, clock);
  return (
    <div className="ram-auto-status" data-testid="ram-auto-status">
      <span>{lines.next}</span>
      {lines.last !== null && <span>{lines.last}</span>}
      {lines.noneYet !== null && <span>{lines.noneYet}</span>}
      {lines.failed !== null && <span className="ram-auto-failed">{lines.failed}</span>}
    </div>
  );
}

export function RamCleanerCard({ s, samples, autoMinutes, onChangeAuto, auto, pushToast }: RamCleanerCardProps) {
  const [cleaning, setCleaning] = useState(false);
  const [lastResult, setLastResult] = useState<RamCleanResult | null>(null);
  const mounted = useMounted();
  const clock = useClock(CLOCK_PERIOD_MS);
  const figures = ramFigures(samples);

  const clean = async () => {
    setCleaning(true);
    try {
      const result = await cleanRamOnce();
      // Another clean was running: this press ends silently.
      if (result === null) return;
      if (mounted.current) setLastResult(result);
      // The toast belongs to the shell, so it shows even when the card is gone by now.
      pushToast('success', freedText(s, result.freed_bytes));
    } catch (error) {
      pushToast('error', errorMessage(error));
    } finally {
      if (mounted.current) setCleaning(false);
    }
  };

  return (
    <section className="tool-panel ram-card" data-testid="ram-cleaner">
      <header className="ram-card-head">
        <span className="ram-card-icon">
          <ChipIcon size={18} />
        </span>
        <div className="ram-card-copy">
          <h2 className="panel-title">{s.ram.title}</h2>
          <p>{s.ram.subtitle}</p>
        </div>
        <button type="button" className="tool-primary-action" disabled={cleaning} onClick={() => void clean()}>
          {cleaning ? s.ram.cleaning : s.ram.button}
        </button>
      </header>

      <div className="ram-figures">
        <span className="ram-figures-amounts">
          {figures.used} / {figures.total}
        </span>
        <span className="ram-figures-percent">{figures.percent}</span>
      </div>
      <RamTrace samples={samples} />

      {lastResult !== null && (
        <p className="ram-outcome" data-testid="ram-outcome">
          <span className="ram-outcome-freed">{freedText(s, lastResult.freed_bytes)}</span>
          <span>
            {fillPlaceholders(s.ram.inUse, {
              used: formatBytes(lastResult.ram_used_after),
              total: formatBytes(lastResult.ram_total),
            })}
          </span>
        </p>
      )}

      <div className="ram-auto">
        <span className="ram-auto-label">{s.ram.autoLabel}</span>
        <div className="ram-auto-choices">
          {ramAutoIntervals.map((minutes) => (
            <button
              key={minutes}
              type="button"
              className="ram-auto-choice"
              aria-pressed={minutes === autoMinutes}
              onClick={() => onChangeAuto(minutes)}
            >
              {ramAutoLabel(minutes, s)}
            </button>
          ))}
        </div>
        {autoMinutes > 0 && <p className="ram-auto-hint">{s.ram.autoHint}</p>}
        {auto !== null && <AutoStatus s={s} auto={auto} clock={clock} />}
      </div>
    </section>
  );
}
