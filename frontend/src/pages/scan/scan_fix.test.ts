import { afterEach, describe, expect, it } from 'vitest';
import type { BaselineRun } from '../../api/health';
import { setTransportForTesting } from '../../host';
import { installScriptedHost, type Answer } from '../../lib/test_support';
import type { ScanFinding } from './scan_findings';
import { failedTweakIds, runFix } from './scan_fix';
import { tweak } from './scan_test_fixtures';

afterEach(() => setTransportForTesting(null));

const run = (cpuScore: number): BaselineRun => ({ ts: 1, cpuScore, memoryTouchMs: 100, diskWriteMs: 40, diskRandomReadMs: 2 });
const finding = (kind: ScanFinding['kind'], id: string): ScanFinding => ({ kind, id, name: id, description: '' });
const tweaks = [
  tweak('power_plan_performance', { requires_admin: true }),
  tweak('network_latency'),
  tweak('disable_startup_delay', { requires_admin: true }),
  tweak('hardware_gpu_scheduling', { requires_admin: true }),
];

/** Runs the fix on a scripted back end; the shell's reload shows in the call list as "onFixed". */
async function fix(chosen: ScanFinding[], answers: Record<string, Answer>, reload: () => Promise<unknown> = async () => undefined) {
  const host = installScriptedHost(answers);
  const toasts: [string, string][] = [];
  const steps: number[] = [];
  const outcome = await runFix(chosen, tweaks, {
    pushToast: (kind, message) => toasts.push([kind, message]),
    onFixed: () => {
      host.calls.push({ command: 'onFixed', args: {} });
      return reload();
    },
    onStep: (done) => steps.push(done),
    onMeasuring: () => undefined,
  });
  return { outcome, toasts, steps, calls: host.calls.map((call) => call.command), host };
}

describe('the failed tweaks of an apply_tweaks reply', () => {
  const ids = ['power_plan_performance', 'power_plan', 'network_latency', 'disable_startup_delay'];
  const needsRights = (id: string) => id === 'power_plan_performance' || id === 'disable_startup_delay';
  it.each([
    [[], []],
    [['network_latency: Access is denied.'], ['network_latency']],
    [['power_plan: no such plan'], ['power_plan']],
    [['power_plan_performance: no such plan', 'power_plan_performance: again'], ['power_plan_performance']],
    [['elevation was cancelled or failed: The operation was canceled by the user.'], ['power_plan_performance', 'disable_startup_delay']],
    [
      ['network_latency: x', 'the elevated action exited with code 5', 'power_plan_performance: y'],
      ['network_latency', 'power_plan_performance', 'disable_startup_delay'],
    ],
    [['network_latency:no blank'], ['power_plan_performance', 'disable_startup_delay']],
  ])('%j fails %j', (failures, failed) => {
    expect([...failedTweakIds(failures, ids, needsRights)].sort()).toEqual([...failed].sort());
  });
});

describe('runFix', () => {
  it('runs only the cleanups, in order, when no tweak is chosen; one the back end lacks counts as failed', async () => {
    const { outcome, toasts, steps, calls, host } = await fix(
      [finding('cleanup', 'temp_cleanup'), finding('cleanup', 'winupdate_cache_cleanup')],
      { run_cleanup: (args: Record<string, unknown>) => (args.id === 'temp_cleanup' ? { freed_bytes: 1, deleted_count: 1, skipped_count: 0 } : Promise.reject('Access is denied.')) },
    );
    expect(calls).toEqual(['run_cleanup', 'run_cleanup', 'onFixed']);
    expect(host.calls.slice(0, 2).map((call) => call.args)).toEqual([{ id: 'temp_cleanup' }, { id: 'winupdate_cache_cleanup' }]);
    expect(toasts).toEqual([['error', 'Access is denied.']]);
    expect(steps).toEqual([1, 2]);
    expect(outcome).toEqual({ reloaded: true, fixed: 1, before: null, after: null });

    const missing = await fix([finding('cleanup', 'temp_cleanup')], {});
    expect(missing.toasts).toEqual([['error', 'Command run_cleanup not found']]);
    expect(missing.outcome).toEqual({ reloaded: true, fixed: 0, before: null, after: null });
  });

  it('measures before any change and after the reload when a chosen tweak can move the benchmark', async () => {
    let measured = 0;
    const { outcome, calls, host, steps } = await fix(
      [finding('tweak', 'power_plan_performance'), finding('tweak', 'network_latency'), finding('cleanup', 'temp_cleanup')],
      {
        run_baseline: () => run(1000 + 100 * measured++),
        apply_tweaks: [],
        run_cleanup: { freed_bytes: 0, deleted_count: 0, skipped_count: 0 },
      },
    );
    expect(calls).toEqual(['run_baseline', 'apply_tweaks', 'run_cleanup', 'onFixed', 'run_baseline']);
    expect(host.calls[1].args).toEqual({ ids: ['power_plan_performance', 'network_latency'] });
    expect(steps).toEqual([2, 3]);
    expect(outcome).toEqual({ reloaded: true, fixed: 3, before: run(1000), after: run(1100) });

    const outside = await fix([finding('tweak', 'network_latency')], { apply_tweaks: [] });
    expect(outside.calls).toEqual(['apply_tweaks', 'onFixed']);
  });

  it('counts every chosen tweak failed when the batch call fails, and still runs the cleanups', async () => {
    const { outcome, toasts, steps } = await fix(
      [finding('tweak', 'network_latency'), finding('tweak', 'disable_startup_delay'), finding('cleanup', 'temp_cleanup')],
      { apply_tweaks: () => Promise.reject('could not resolve the app data folder: gone') },
    );
    expect(toasts).toEqual([
      ['error', 'could not resolve the app data folder: gone'],
      ['error', 'Command run_cleanup not found'],
    ]);
    expect(steps).toEqual([3]);
    expect(outcome).toMatchObject({ reloaded: true, fixed: 0 });
  });

  it('shows each failure text in reply order and counts a declined elevated batch once per tweak needing rights', async () => {
    const { outcome, toasts } = await fix(
      ['network_latency', 'power_plan_performance', 'disable_startup_delay', 'hardware_gpu_scheduling'].map((id) => finding('tweak', id)),
      {
        apply_tweaks: ['network_latency: Access is denied.', 'elevation was cancelled or failed: canceled (os error 1223)'],
      },
    );
    expect(toasts.map(([, text]) => text)).toEqual(['network_latency: Access is denied.', 'elevation was cancelled or failed: canceled (os error 1223)']);
    expect(outcome).toMatchObject({ reloaded: true, fixed: 0 });
  });

  it('keeps no measurements when either fails, and stops before the second when the reload fails', async () => {
    const firstFails = await fix([finding('tweak', 'power_plan_performance')], { apply_tweaks: [], run_baseline: () => Promise.reject('disk full') });
    expect(firstFails.calls).toEqual(['run_baseline', 'apply_tweaks', 'onFixed']);
    expect(firstFails.toasts).toEqual([]);
    expect(firstFails.outcome).toEqual({ reloaded: true, fixed: 1, before: null, after: null });

    let runs = 0;
    const secondFails = await fix([finding('tweak', 'power_plan_performance')], {
      apply_tweaks: [],
      run_baseline: () => (runs++ === 0 ? run(1000) : Promise.reject('disk full')),
    });
    expect(secondFails.outcome).toEqual({ reloaded: true, fixed: 1, before: null, after: null });

    const reloadFails = await fix([finding('tweak', 'power_plan_performance')], { apply_tweaks: [], run_baseline: run(1000) }, () =>
      Promise.reject('store unavailable'),
    );
    expect(reloadFails.calls).toEqual(['run_baseline', 'apply_tweaks', 'onFixed']);
    expect(reloadFails.toasts).toEqual([['error', 'store unavailable']]);
    expect(reloadFails.outcome).toEqual({ reloaded: false });
  });
});
