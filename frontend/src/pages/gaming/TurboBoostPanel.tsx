// The processor boost panel: the one switch of `turbo_boost`, with a dial of the live load, the
// processor's rated clock and the speed-up measured around switching on.
import { useEffect, useRef, useState } from 'react';
import { cpuBenchmark, type CpuBenchmarkResult } from '../../api/health';
import { systemStats } from '../../api/system';
import { cpuClock } from '../../api/thermal';
import { applyTweak, rollbackTweak } from '../../api/tweaks';
import { PanelHeader } from '../../components';
import { BoltIcon } from '../../components/icons';
import { BOOST_PANEL_TWEAK_ID } from '../../features/tweaks/shown_tweaks';
import { fillPlaceholders, type UiTexts } from '../../i18n';
import { errorMessage } from '../../lib/errors';
import { useMounted } from '../../lib/hooks/use_mounted';
import { useReplyOnMount } from '../../lib/hooks/use_reply_on_mount';
import type { PushToast } from '../../shell/types';
import { BoostGauge } from './BoostGauge';
import {
  GLIDE_STEP_MS,
  LOAD_POLL_MS,
  MEASURE_BUDGET_MS,
  clampLoad,
  clockLine,
  easeOutCubic,
  measuredGain,
  readoutText,
} from './turbo_boost';

export interface TurboBoostPanelProps {
  s: UiTexts;
  applied: boolean;
  onChanged: () => Promise<void>;
  pushToast: PushToast;
}

type Outcome = { ok: true } | { ok: false; error: unknown };

const outcomeOf = (request: Promise<unknown>): Promise<Outcome> =>
  request.then(
    () => ({ ok: true }),
    (error: unknown) => ({ ok: false, error }),
  );

const measure = (): Promise<CpuBenchmarkResult | null> => cpuBenchmark(MEASURE_BUDGET_MS).catch(() => null);

export function TurboBoostPanel({ s, applied, onChanged, pushToast }: TurboBoostPanelProps) {
  const texts = s.turboBoost;
  const mounted = useMounted();
  const [busy, setBusy] = useState(false);
  const [stage, setStage] = useState<string | null>(null);
  const [load, setLoad] = useState(0);
  const [glideValue, setGlideValue] = useState(0);
  const [maxMhz, setMaxMhz] = useState<number | null>(null);
  const [gain, setGain] = useState<number | null>(null);
  // The value last set, where the next glide starts: the load's while idle, the glide's while busy.
  const lastValue = useRef(0);
  const busyNow = useRef(false);
  const loadNow = useRef(0);
  const stepTimer = useRef<number | undefined>(undefined);
  // A START's apply until it has gone out: hiding the panel sends it, so the click is not lost.
  const pendingApply = useRef<(() => void) | null>(null);

  useReplyOnMount(
    cpuClock,
    (reply) => setMaxMhz(reply?.max_mhz ?? null),
    () => setMaxMhz(null),
  );

  useEffect(() => {
    const poll = () => {
      systemStats().then(
        (reply) => {
          if (!mounted.current) return;
          const next = clampLoad(reply.cpu_usage);
          loadNow.current = next;
          if (!busyNow.current) lastValue.current = next / 100;
          setLoad(next);
        },
        () => undefined,
      );
    };
    poll();
    const timer = setInterval(poll, LOAD_POLL_MS);
    return () => {
      clearInterval(timer);
      clearTimeout(stepTimer.current);
      pendingApply.current?.();
    };
  }, [mounted]);

  // Ends only when the glide does; a panel that was hidden never ends it, so its action stops.
  const glide = (target: number, durationMs: number) =>
    new Promise<void>((done) => {
      const start = lastValue.current;
      const startedAt = performance.now();
      const step = () => {
        if (!mounted.current) return;
        const p = Math.min(1, (performance.now() - startedAt) / durationMs);
        lastValue.current = start + (target - start) * easeOutCubic(p);
        setGlideValue(lastValue.current);
        if (p < 1) stepTimer.current = window.setTimeout(step, GLIDE_STEP_MS);
        else done();
      };
      step();
    });

  const switchOn = async () => {
    let sent: Promise<Outcome> | null = null;
    const apply = () => (sent ??= outcomeOf(applyTweak(BOOST_PANEL_TWEAK_ID)));
    // Hidden before "before" answered: only the apply goes out, and a successful one still has
    // the root reload its list, so the panel shown again reads STOP.
    pendingApply.current = () =>
      void apply().then((result) => (result.ok ? onChanged().catch(() => undefined) : undefined));
    setStage(texts.stageMeasuringBefore);
    const before = await measure();
    pendingApply.current = null;
    if (!mounted.current) return;
    // Sent once "before" is measured: an elevated program applies in milliseconds, and a
    // measurement on the changed plan would read as no gain.
    const outcome = apply();
    await glide(0.3, 300);
    const stages = [texts.stageReading, texts.stageRaising, texts.stageApplying];
    for (const [index, text] of stages.entries()) {
      setStage(text);
      await glide(0.3 + ((index + 1) / 3) * 0.62, 340);
    }
    const result = await outcome;
    if (!mounted.current) return;
    if (!result.ok) {
      pushToast('error', errorMessage(result.error));
      return;
    }
    setStage(texts.stageMeasuringAfter);
    const after = await measure();
    if (!mounted.current) return;
    setGain(measuredGain(before, after));
    await glide(1, 260);
    pushToast('success', fillPlaceholders(s.toasts.applied, { name: texts.title }));
    await onChanged().catch(() => undefined);
  };

  const switchOff = async () => {
    const outcome = outcomeOf(rollbackTweak(BOOST_PANEL_TWEAK_ID));
    setStage(texts.deactivating);
    setGain(null);
    await glide(0, 620);
    const result = await outcome;
    if (!mounted.current) return;
    if (!result.ok) {
      pushToast('error', errorMessage(result.error));
      return;
    }
    pushToast('success', fillPlaceholders(s.toasts.rolledBack, { name: texts.title }));
    await onChanged().catch(() => undefined);
  };

  const act = () => {
    if (busyNow.current) return;
    busyNow.current = true;
    setBusy(true);
    setGlideValue(lastValue.current);
    void (applied ? switchOff() : switchOn()).finally(() => {
      if (!mounted.current) return;
      busyNow.current = false;
      lastValue.current = loadNow.current / 100;
      setStage(null);
      setBusy(false);
    });
  };

  const engaged = applied || busy;
  const value = busy ? glideValue : load / 100;
  const readout = busy ? (stage ?? '') : readoutText(s, gain, applied);
  const readoutColour = busy
    ? 'text-orange-400'
    : gain !== null
      ? 'text-emerald-400'
      : applied
        ? 'text-orange-400/80'
        : 'text-ink-3';
  return (
    <section className="tool-panel @container" aria-busy={busy} data-panel="turbo-boost">
      <PanelHeader icon={<BoltIcon size={18} />} title={texts.title} description={texts.subtitle} />
      <div className="flex items-center gap-[22px] @max-[470px]:gap-3 @max-[360px]:flex-col">
        <div className="relative flex w-[160px] flex-none flex-col items-center @max-[470px]:w-[130px]">
          {applied && !busy && (
            <div
              className="pointer-events-none absolute top-[10px] h-[128px] w-[128px] rounded-full bg-orange-400/15 blur-xl"
              aria-hidden="true"
            />
          )}
          <div className="relative h-[148px] w-[148px] @max-[470px]:h-[128px] @max-[470px]:w-[128px]">
            <BoostGauge value={value} engaged={engaged} />
          </div>
          <div className="mt-1 flex items-baseline gap-2">
            <span
              className={`text-[26px] font-extrabold tabular-nums ${engaged ? 'text-orange-400' : 'text-ink-3'}`}
              data-boost-load
            >
              {Math.round(value * 100)}
              <span className="text-[14px]">%</span>
            </span>
            <span className="text-[10px] font-semibold uppercase tracking-[0.16em] text-ink-3">{texts.loadLabel}</span>
          </div>
        </div>
        <div className="min-w-0 flex-1 rounded-[11px] bg-surface-1 p-[15px] @max-[470px]:p-[11px]">
          <p className={`text-[13px] font-semibold ${readoutColour}`} role="status" aria-live="polite" data-boost-readout>
            {readout}
          </p>
          {!busy && maxMhz !== null && (
            <p className="mt-1 text-[12px] tabular-nums text-ink-2" data-boost-clock>
              {clockLine(s, maxMhz, applied)}
            </p>
          )}
          <button type="button" className="tool-primary-action mt-3" disabled={busy} onClick={act}>
            <BoltIcon size={14} className={busy ? 'animate-pulse' : undefined} />
            {busy ? '···' : applied ? texts.stopLabel : texts.startLabel}
          </button>
        </div>
      </div>
    </section>
  );
}
