// The health panel's state and its two actions: the staged score computation and the baseline
// run. Everything is lost with the panel; replies that arrive after it left are dropped.
import { useEffect, useRef, useState } from 'react';
import {
  healthReport,
  listBaselines,
  listHealthHistory,
  runBaseline,
  type BaselineRun,
  type HealthComparison,
  type HealthReport,
  type HealthSnapshot,
} from '../../api/health';
import { useMounted } from '../../lib/hooks/use_mounted';

export type HealthPhase = 'idle' | 'loading' | 'done';

/** The progress list moves on one line per step while the score is computed. */
export const STAGE_STEP_MS = 420;
/** The loading view stays this long even when the back end answers at once. */
export const MIN_LOADING_MS = 1900;
/** The last line of the progress list ("Scoring"), where the steps stop. */
export const LAST_STAGE = 3;
/** The stage once the result is shown: every line done. */
export const DONE_STAGE = 4;
export const FAILED_TEXT = 'Health report failed.';

/** A report on screen, with the computation that produced it. */
export interface ShownReport {
  run: number;
  report: HealthReport;
  comparison: HealthComparison | null;
}

export interface HealthPanelState {
  phase: HealthPhase;
  stage: number;
  shown: ShownReport | null;
  history: HealthSnapshot[];
  whyOpen: boolean;
  errorText: string | null;
  openCategory: string | null;
  baselines: BaselineRun[] | null;
  baselineRunning: boolean;
  computeReport: () => Promise<void>;
  startBaseline: () => Promise<void>;
  toggleCategory: (id: string) => void;
  toggleWhy: () => void;
}

export function useHealthPanel(): HealthPanelState {
  const mounted = useMounted();
  const [phase, setPhase] = useState<HealthPhase>('idle');
  const [stage, setStage] = useState(0);
  const [shown, setShown] = useState<ShownReport | null>(null);
  const [history, setHistory] = useState<HealthSnapshot[]>([]);
  const [whyOpen, setWhyOpen] = useState(false);
  const [errorText, setErrorText] = useState<string | null>(null);
  const [openCategory, setOpenCategory] = useState<string | null>(null);
  const [baselines, setBaselines] = useState<BaselineRun[] | null>(null);
  const [baselineRunning, setBaselineRunning] = useState(false);

  // Set the moment an action starts, before any render, so a second click is refused.
  const computing = useRef(false);
  const measuring = useRef(false);
  const runs = useRef({ started: 0, shown: 0 });
  const timers = useRef<{ stages?: ReturnType<typeof setInterval>; hold?: ReturnType<typeof setTimeout> }>({});

  useEffect(() => {
    const pending = timers.current;
    return () => {
      clearInterval(pending.stages);
      clearTimeout(pending.hold);
    };
  }, []);

  async function computeReport() {
    if (computing.current) return;
    computing.current = true;
    runs.current.started += 1;
    const run = runs.current.started;
    const pending = timers.current;
    setPhase('loading');
    setErrorText(null);
    setOpenCategory(null);
    setWhyOpen(false);
    setStage(0);
    pending.stages = setInterval(() => setStage((s) => Math.min(s + 1, LAST_STAGE)), STAGE_STEP_MS);
    const startedAt = performance.now();
    const reply = healthReport();
    listBaselines().then(
      (list) => {
        if (mounted.current) setBaselines(list);
      },
      () => undefined,
    );
    try {
      const response = await reply;
      const rest = MIN_LOADING_MS - (performance.now() - startedAt);
      if (rest > 0) await new Promise((resolve) => (pending.hold = setTimeout(resolve, rest)));
      if (!mounted.current) return;
      clearInterval(pending.stages);
      runs.current.shown = run;
      setStage(DONE_STAGE);
      setShown({ run, report: response.report, comparison: response.comparison });
      setPhase('done');
      // Asked only now, so the trend already holds the snapshot this report recorded.
      listHealthHistory().then(
        (list) => {
          if (mounted.current && runs.current.shown === run) setHistory(list);
        },
        () => undefined,
      );
    } catch (error) {
      if (!mounted.current) return;
      clearInterval(pending.stages);
      setErrorText(typeof error === 'string' && error !== '' ? error : FAILED_TEXT);
      setPhase(runs.current.shown > 0 ? 'done' : 'idle');
    } finally {
      computing.current = false;
    }
  }

  async function startBaseline() {
    if (measuring.current) return;
    measuring.current = true;
    setBaselineRunning(true);
    try {
      // The run's own reply is not shown: the list's last entry is the run just recorded.
      await runBaseline();
      const list = await listBaselines();
      if (mounted.current) setBaselines(list);
    } catch {
      // A failed run or list shows nothing and keeps the runs shown.
    } finally {
      measuring.current = false;
      if (mounted.current) setBaselineRunning(false);
    }
  }

  return {
    phase,
    stage,
    shown,
    history,
    whyOpen,
    errorText,
    openCategory,
    baselines,
    baselineRunning,
    computeReport,
    startBaseline,
    toggleCategory: (id) => setOpenCategory((open) => (open === id ? null : id)),
    toggleWhy: () => setWhyOpen((open) => !open),
  };
}
