import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { en } from '../../i18n/en';
import { installScriptedHost } from '../../lib/test_support';
import { STORAGE_KEYS } from '../../prefs/storage_keys';
import {
  formatDuration,
  formatRemaining,
  getRepairJob,
  handleRepairProgress,
  readStepDurations,
  recordStepDuration,
  resetRepairJobForTesting,
  startRepairJob,
  stepRemainingEstimate,
  tickRepairEstimate,
  typicalStepDuration,
} from './repair_job_store';

const KEY = STORAGE_KEYS.repairStepDurations;
const MIN = 60_000;
const T0 = Date.UTC(2026, 0, 1, 12, 0, 0);

function progress(step: string, percent: number) {
  return { step, step_index: 1, step_total: 2, percent };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(T0);
  resetRepairJobForTesting();
  localStorage.clear();
});

afterEach(() => {
  resetRepairJobForTesting();
  vi.useRealTimers();
});

describe('the step-duration memory', () => {
  it.each([
    ['no stored map', null, 'scan', 6 * MIN],
    ['text that does not parse', '{nope', 'scan', 6 * MIN],
    ['a list instead of a map', '[1,2,3]', 'scan', 6 * MIN],
    ['two values give their mean', '{"scan":[60000,120000]}', 'scan', 90_000],
    ['an odd count gives the middle one', '{"sfc":[9000,1000,5000]}', 'sfc', 5000],
    ['zero, negative and non-numbers are ignored', '{"quick":[0,-4,"7",null,3000]}', 'quick', 3000],
    ['no valid entry left falls back to the default', '{"quick":[0,"x"]}', 'quick', 15_000],
    ['a list that is no list falls back too', '{"quick":12}', 'quick', 15_000],
    ['a step without a default and no entries', '{}', 'mystery', null],
    ['an inherited name is no entry', '{}', 'constructor', null],
  ])('%s', (_case, stored, step, expected) => {
    if (stored !== null) localStorage.setItem(KEY, stored);
    expect(typicalStepDuration(step)).toBe(expected);
  });

  it('keeps the newest five, rounded, and leaves other steps alone', () => {
    localStorage.setItem(KEY, JSON.stringify({ scan: [1, 2, 3, 4, 5, 6], sfc: [7] }));
    recordStepDuration('scan', 99.6);
    recordStepDuration('restore', 1234.4);
    expect(readStepDurations()).toEqual({ scan: [3, 4, 5, 6, 100], sfc: [7], restore: [1234] });
  });

  it('replaces an unreadable map instead of failing', () => {
    localStorage.setItem(KEY, '"just text"');
    recordStepDuration('quick', 500);
    expect(JSON.parse(localStorage.getItem(KEY)!)).toEqual({ quick: [500] });
  });
});

describe('the time left in a step', () => {
  const s = (p: number) => [{ t: T0, p }];
  it.each([
    ['done at 100 %', s(100), 0, 5 * MIN, 0],
    ['history only while the rate is too young', s(50), 10_000, 60_000, 50_000],
    ['history only below 3 %', s(2), 5 * MIN, 10 * MIN, 5 * MIN],
    ['nothing when history has run out and the rate is too young', s(1), 20_000, 15_000, null],
    ['rate only without a typical duration', s(25), 60_000, null, 180_000],
    ['rate only once history has run out', s(50), 5 * MIN, 2 * MIN, 5 * MIN],
    // w = 0.25: 0.75 × 540 s + 0.25 × 60 s
    ['both weighted by the progress', s(50), 60_000, 10 * MIN, 420_000],
    // w kept at 0.1: 0.9 × 540 s + 0.1 × 240 s
    ['the weight stays at least 0.1', s(20), 60_000, 10 * MIN, 510_000],
    // w kept at 0.85: 0.15 × 300 s + 0.85 × 3.19 s
    ['the weight stays at most 0.85', s(95), 60_000, 6 * MIN, 45_000 + 0.85 * ((60_000 * 5) / 95)],
  ])('%s', (_case, samples, elapsed, typical, expected) => {
    const result = stepRemainingEstimate(samples, T0, T0 + elapsed, typical);
    if (expected === null) expect(result).toBeNull();
    else expect(result).toBeCloseTo(expected, 6);
  });
});

describe('formatting', () => {
  it.each([
    [-5, '0:00'],
    [59_999, '0:59'],
    [61_000, '1:01'],
    [75 * MIN, '75:00'],
  ])('formatDuration(%d) is %s', (ms, text) => expect(formatDuration(ms)).toBe(text));

  it.each([
    [null, null],
    [T0 - 5000, '< 1 min'],
    [T0 + 59_999, '< 1 min'],
    [T0 + 90_000, '~2 min'],
    [T0 + 149_999, '~2 min'],
    [T0 + 20 * MIN, '~20 min'],
  ])('formatRemaining(%s)', (finishAt, text) => expect(formatRemaining(en, finishAt, T0)).toBe(text));
});

describe('progress events', () => {
  it('start a step, collect its samples and record its duration when the next begins', () => {
    handleRepairProgress(progress('quick', 0));
    expect(getRepairJob()).toMatchObject({ stepStartedAt: T0, samples: [{ t: T0, p: 0 }], movedAt: T0 });

    vi.setSystemTime(T0 + 1000);
    handleRepairProgress(progress('quick', 0)); // a repeat: no sample, no move
    vi.setSystemTime(T0 + 2000);
    handleRepairProgress(progress('quick', 0.5)); // a sample, but no whole-point move
    expect(getRepairJob().samples).toEqual([
      { t: T0, p: 0 },
      { t: T0 + 2000, p: 0.5 },
    ]);
    expect(getRepairJob().movedAt).toBe(T0);
    expect(localStorage.getItem(KEY)).toBeNull();

    vi.setSystemTime(T0 + 14_000);
    handleRepairProgress(progress('scan', 0));
    const job = getRepairJob();
    expect(job.finished).toEqual({ quick: 14_000 });
    expect(job).toMatchObject({ stepStartedAt: T0 + 14_000, samples: [{ t: T0 + 14_000, p: 0 }], movedAt: T0 + 14_000 });
    expect(readStepDurations()).toEqual({ quick: [14_000] });
  });

  it('count a move only from one whole point away from the last move', () => {
    handleRepairProgress(progress('scan', 10));
    vi.setSystemTime(T0 + 1000);
    handleRepairProgress(progress('scan', 10.6));
    vi.setSystemTime(T0 + 2000);
    handleRepairProgress(progress('scan', 10.9));
    expect([getRepairJob().movedAt, getRepairJob().movedFrom]).toEqual([T0, 10]);
    vi.setSystemTime(T0 + 3000);
    handleRepairProgress(progress('scan', 11));
    expect([getRepairJob().movedAt, getRepairJob().movedFrom]).toEqual([T0 + 3000, 11]);
  });
});

describe('a repair job', () => {
  it('estimates from stored durations, records the last step and keeps the outcome', async () => {
    localStorage.setItem(KEY, JSON.stringify({ quick: [4000, 6000], scan: [120_000] }));
    let finish: (value: unknown) => void = () => undefined;
    const host = installScriptedHost({ run_system_repair: () => new Promise((resolve) => (finish = resolve)) });
    const errors: string[] = [];
    const done = startRepairJob('check', (text) => errors.push(text));

    expect(getRepairJob()).toMatchObject({ running: 'check', typical: { quick: 5000, scan: 120_000 }, startedAt: T0 });
    expect(host.calls).toEqual([{ command: 'run_system_repair', args: { job: 'check' } }]);

    // Before any progress: the first step's typical time plus the later steps'.
    await vi.advanceTimersByTimeAsync(1000);
    expect(getRepairJob().stepFinishAt).toBe(T0 + 1000 + 5000);
    expect(getRepairJob().jobFinishAt).toBe(T0 + 1000 + 125_000);

    // A second start while one runs is ignored.
    await startRepairJob('repair', (text) => errors.push(text));
    expect(host.calls).toHaveLength(1);

    handleRepairProgress(progress('quick', 0));
    vi.setSystemTime(T0 + 4000);
    handleRepairProgress(progress('scan', 100));
    await vi.advanceTimersByTimeAsync(1000);
    // At 100 % the step has nothing left, and this was the last step.
    expect(getRepairJob().jobFinishAt).toBeLessThan(T0 + 1000 + 125_000);

    vi.setSystemTime(T0 + 30_000);
    const outcome = { status: 'healthy', steps: [{ step: 'quick', exit_code: 0, tail: 'No component store corruption detected.' }] };
    finish(outcome);
    await done;

    expect(errors).toEqual([]);
    expect(getRepairJob()).toMatchObject({ running: null, progress: null, outcome, samples: [], stepStartedAt: null });
    expect(readStepDurations()).toEqual({ quick: [4000, 6000, 3000], scan: [120_000, 26_000] });
    const now = getRepairJob().now;
    await vi.advanceTimersByTimeAsync(3000);
    expect(getRepairJob().now).toBe(now); // the tick stopped with the job
  });

  it('passes a failure on unchanged, stores no outcome and records no last step', async () => {
    installScriptedHost({
      run_system_repair: () => {
        throw 'a system repair is already running';
      },
    });
    const errors: string[] = [];
    const done = startRepairJob('system_files', (text) => errors.push(text));
    handleRepairProgress(progress('sfc', 40));
    await done;
    expect(errors).toEqual(['a system repair is already running']);
    expect(getRepairJob()).toMatchObject({ running: null, outcome: null, progress: null });
    expect(localStorage.getItem(KEY)).toBeNull();
  });

  it('shows no estimate early in a step that reports too little', async () => {
    installScriptedHost({ run_system_repair: () => new Promise(() => undefined) });
    void startRepairJob('check', () => undefined);
    handleRepairProgress(progress('quick', 1));
    vi.setSystemTime(T0 + 16_000);
    tickRepairEstimate();
    expect([getRepairJob().stepFinishAt, getRepairJob().jobFinishAt]).toEqual([null, null]);
  });
});
