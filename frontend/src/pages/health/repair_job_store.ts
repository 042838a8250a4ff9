// The one system-repair job of the window: its progress, its time estimate and its outcome.
// It lives as long as the document, so a job goes on being followed while the health page is
// not shown; the panel only renders it.
import { runSystemRepair, type RepairJob, type RepairOutcome, type RepairProgress } from '../../api/repair';
import { fillPlaceholders, type UiTexts } from '../../i18n';
import { errorMessage } from '../../lib/errors';
import { formatShortTime } from '../../lib/time';
import { readStored, writeStored } from '../../prefs/local_store';
import { STORAGE_KEYS } from '../../prefs/storage_keys';

export type { RepairJob, RepairOutcome, RepairProgress, RepairStatus, StepOutcome } from '../../api/repair';

export interface RepairSample {
  t: number;
  p: number;
}

export interface RepairJobState {
  running: RepairJob | null;
  progress: RepairProgress | null;
  outcome: RepairOutcome | null;
  startedAt: number | null;
  movedAt: number | null;
  movedFrom: number;
  stepStartedAt: number | null;
  finished: Readonly<Record<string, number>>;
  samples: readonly RepairSample[];
  typical: Readonly<Record<string, number>>;
  now: number;
  stepFinishAt: number | null;
  jobFinishAt: number | null;
}

export const repairJobSteps: Readonly<Record<RepairJob, readonly string[]>> = {
  check: ['quick', 'scan'],
  repair: ['restore', 'sfc'],
  system_files: ['sfc'],
  component_cleanup: ['cleanup'],
};

const SECOND = 1000;
const MINUTE = 60 * SECOND;

export const defaultStepDurations: Readonly<Record<string, number>> = {
  quick: 15 * SECOND,
  scan: 6 * MINUTE,
  restore: 15 * MINUTE,
  sfc: 8 * MINUTE,
  cleanup: 10 * MINUTE,
};

export const stallThresholdMs = 2 * MINUTE;
const TICK_MS = SECOND;
const SMOOTHING_MS = 15 * SECOND;
const RATE_MIN_PERCENT = 3;
const RATE_MIN_ELAPSED_MS = 20 * SECOND;
const RATE_WEIGHT_MIN = 0.1;
const RATE_WEIGHT_MAX = 0.85;
const KEPT_DURATIONS = 5;

function initialState(): RepairJobState {
  return {
    running: null,
    progress: null,
    outcome: null,
    startedAt: null,
    movedAt: null,
    movedFrom: 0,
    stepStartedAt: null,
    finished: {},
    samples: [],
    typical: {},
    now: Date.now(),
    stepFinishAt: null,
    jobFinishAt: null,
  };
}

let repairJobStore: RepairJobState = initialState();
const subscribers = new Set<() => void>();
let tickTimer: ReturnType<typeof setInterval> | null = null;

export function getRepairJob(): RepairJobState {
  return repairJobStore;
}

export function subscribeRepairJob(listener: () => void): () => void {
  subscribers.add(listener);
  return () => {
    subscribers.delete(listener);
  };
}

/** Replaces the store by a copy with the patch taken over, then tells every subscriber. */
export function updateRepairJob(patch: Partial<RepairJobState>): void {
  repairJobStore = { ...repairJobStore, ...patch };
  for (const listener of [...subscribers]) listener();
}

/** For tests: the state of a freshly loaded document, without a timer. */
export function resetRepairJobForTesting(): void {
  if (tickTimer !== null) clearInterval(tickTimer);
  tickTimer = null;
  repairJobStore = initialState();
}

// ---- Step-duration memory -------------------------------------------------------------------

type StoredDurations = Record<string, unknown>;

function isPlainObject(value: unknown): value is StoredDurations {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The stored map; anything unreadable or not an object reads as an empty map. */
export function readStepDurations(): StoredDurations {
  const text = readStored(STORAGE_KEYS.repairStepDurations);
  if (text === null) return {};
  try {
    const parsed: unknown = JSON.parse(text);
    return isPlainObject(parsed) ? parsed : {};
  } catch {
    return {};
  }
}

function storedList(map: StoredDurations, step: string): unknown[] | null {
  if (!Object.hasOwn(map, step)) return null;
  const list = map[step];
  return Array.isArray(list) ? list : null;
}

export function medianOf(values: readonly number[]): number | null {
  if (values.length === 0) return null;
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

/** The median of the stored durations that are valid, else the built-in one, else null. */
export function typicalStepDuration(step: string): number | null {
  const list = storedList(readStepDurations(), step) ?? [];
  const valid = list.filter((entry): entry is number => typeof entry === 'number' && Number.isFinite(entry) && entry > 0);
  const median = medianOf(valid);
  if (median !== null) return median;
  return Object.hasOwn(defaultStepDurations, step) ? defaultStepDurations[step] : null;
}

/** Appends one duration to the step's list, keeping the newest five. */
export function recordStepDuration(step: string, ms: number): void {
  const map = readStepDurations();
  const list = [...(storedList(map, step) ?? []), Math.round(ms)].slice(-KEPT_DURATIONS);
  // A refused write (storage unavailable or full) is dropped by writeStored.
  writeStored(STORAGE_KEYS.repairStepDurations, JSON.stringify({ ...map, [step]: list }));
}

// ---- Estimate arithmetic --------------------------------------------------------------------

function lastPercent(samples: readonly RepairSample[]): number {
  return samples.length === 0 ? 0 : samples[samples.length - 1].p;
}

/** The step's time left from its speed so far; none too early in the step. */
export function rateEstimate(samples: readonly RepairSample[], stepStartedAt: number, now: number): number | null {
  const p = lastPercent(samples);
  const elapsed = now - stepStartedAt;
  if (p < RATE_MIN_PERCENT || elapsed < RATE_MIN_ELAPSED_MS) return null;
  return (elapsed * (100 - p)) / p;
}

/** The step's time left: history early on, the step's own speed more and more as it advances. */
export function stepRemainingEstimate(
  samples: readonly RepairSample[],
  stepStartedAt: number,
  now: number,
  typical: number | null,
): number | null {
  const p = lastPercent(samples);
  if (p >= 100) return 0;
  const elapsed = now - stepStartedAt;
  const byRate = rateEstimate(samples, stepStartedAt, now);
  const byHistory = typical !== null && typical > elapsed ? typical - elapsed : null;
  if (byRate === null) return byHistory;
  if (byHistory === null) return byRate;
  const weight = Math.min(RATE_WEIGHT_MAX, Math.max(RATE_WEIGHT_MIN, (p / 100) ** 2));
  return (1 - weight) * byHistory + weight * byRate;
}

/** Moves a shown finish time part of the way to its target, so it glides instead of jumping. */
export function smoothTowards(previous: number | null, target: number, dt: number): number {
  if (previous === null) return target;
  return previous + (target - previous) * (1 - Math.exp(-dt / SMOOTHING_MS));
}

// ---- Events, ticks and jobs -----------------------------------------------------------------

/** One `system-repair-progress` event; applied whether or not a job of this page runs. */
export function handleRepairProgress(payload: RepairProgress): void {
  if (typeof payload?.step !== 'string') return;
  const percent = Number.isFinite(payload.percent) ? payload.percent : 0;
  const next: RepairProgress = { ...payload, percent };
  const t = Date.now();
  const state = repairJobStore;
  const prev = state.progress;
  const stepChanged = prev !== null && prev.step !== next.step;
  const percentChanged = prev === null || stepChanged || prev.percent !== percent;
  const moved = prev === null || stepChanged || Math.abs(percent - state.movedFrom) >= 1;

  const patch: Partial<RepairJobState> = { progress: next };
  if (moved) {
    patch.movedAt = t;
    patch.movedFrom = percent;
  }
  if (stepChanged || state.stepStartedAt === null) {
    if (prev !== null && stepChanged && state.stepStartedAt !== null) {
      const duration = t - state.stepStartedAt;
      patch.finished = { ...state.finished, [prev.step]: duration };
      recordStepDuration(prev.step, duration);
    }
    patch.stepStartedAt = t;
    patch.samples = [{ t, p: percent }];
    patch.stepFinishAt = null;
  } else if (percentChanged) {
    patch.samples = [...state.samples, { t, p: percent }];
  }
  updateRepairJob(patch);
}

function typicalOfSteps(steps: readonly string[], typical: Readonly<Record<string, number>>, from: number): number | null {
  let sum = 0;
  for (const step of steps.slice(from)) {
    if (!Object.hasOwn(typical, step)) return null;
    sum += typical[step];
  }
  return sum;
}

/** The 1 s tick of a running job: the step's and the job's estimated finish. */
export function tickRepairEstimate(): void {
  const state = repairJobStore;
  if (state.running === null) return;
  const t = Date.now();
  const steps = repairJobSteps[state.running];
  const current = state.progress?.step ?? steps[0];
  const position = steps.indexOf(current);
  const later = typicalOfSteps(steps, state.typical, position < 0 ? 1 : position + 1);
  const typical = Object.hasOwn(state.typical, current) ? state.typical[current] : null;
  const currentTime =
    state.stepStartedAt === null
      ? typical
      : stepRemainingEstimate(state.samples, state.stepStartedAt, t, typical);
  const jobTime = currentTime !== null && later !== null ? currentTime + later : null;
  updateRepairJob({
    now: t,
    stepFinishAt: currentTime === null ? null : smoothTowards(state.stepFinishAt, t + currentTime, TICK_MS),
    jobFinishAt: jobTime === null ? null : smoothTowards(state.jobFinishAt, t + jobTime, TICK_MS),
  });
}

/** Starts a job unless one runs; `onError` receives the back end's text when it fails. */
export async function startRepairJob(job: RepairJob, onError: (text: string) => void): Promise<void> {
  if (repairJobStore.running !== null) return;
  const t0 = Date.now();
  const typical: Record<string, number> = {};
  for (const step of repairJobSteps[job]) {
    const duration = typicalStepDuration(step);
    if (duration !== null) typical[step] = duration;
  }
  updateRepairJob({
    running: job,
    progress: null,
    outcome: null,
    startedAt: t0,
    movedAt: t0,
    movedFrom: 0,
    stepStartedAt: null,
    finished: {},
    samples: [],
    typical,
    now: t0,
    stepFinishAt: null,
    jobFinishAt: null,
  });
  const timer = setInterval(tickRepairEstimate, TICK_MS);
  tickTimer = timer;
  try {
    const reply = await runSystemRepair(job);
    const { progress, stepStartedAt } = repairJobStore;
    if (progress !== null && stepStartedAt !== null) recordStepDuration(progress.step, Date.now() - stepStartedAt);
    updateRepairJob({ outcome: reply });
  } catch (error) {
    onError(errorMessage(error));
  } finally {
    clearInterval(timer);
    if (tickTimer === timer) tickTimer = null;
    updateRepairJob({ running: null, progress: null, startedAt: null, movedAt: null, stepStartedAt: null, samples: [] });
  }
}

// ---- Formatting -----------------------------------------------------------------------------

/** "m:ss", minutes not capped at 60. */
export function formatDuration(ms: number): string {
  const seconds = Math.max(0, Math.floor(ms / 1000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

/** The time left before `finishAt` in whole minutes, or "< 1 min"; nothing without a finish. */
export function formatRemaining(s: UiTexts, finishAt: number | null, now: number): string | null {
  if (finishAt === null) return null;
  const left = finishAt - now;
  if (left < MINUTE) return s.systemRepair.underMinute;
  return fillPlaceholders(s.systemRepair.remaining, { minutes: Math.round(left / MINUTE) });
}

/** A clock time in the web view's own locale, two-digit hour and minute. */
export function clockTimeFormat(ms: number): string {
  return formatShortTime(new Date(ms));
}
