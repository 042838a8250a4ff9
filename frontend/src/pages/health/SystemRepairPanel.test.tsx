import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { en } from '../../i18n/en';
import { render, settle, installScriptedHost, type Rendered } from '../../lib/test_support';
import {
  getRepairJob,
  handleRepairProgress,
  resetRepairJobForTesting,
  updateRepairJob,
  type RepairOutcome,
  type RepairStatus,
} from './repair_job_store';
import { SystemRepairPanel } from './SystemRepairPanel';

const T0 = Date.UTC(2026, 0, 1, 12, 0, 0);
let view: Rendered | undefined;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(T0);
  resetRepairJobForTesting();
  localStorage.clear();
});

afterEach(async () => {
  await view?.unmount();
  view = undefined;
  resetRepairJobForTesting();
  vi.useRealTimers();
});

function button(label: string): HTMLButtonElement {
  const found = [...view!.container.querySelectorAll('button')].find((b) => b.textContent === label);
  if (!found) throw new Error(`no button "${label}"`);
  return found;
}

const text = () => view!.container.textContent ?? '';

describe('SystemRepairPanel', () => {
  it('follows a running job from its typical durations, then its progress and a stall', async () => {
    installScriptedHost({ run_system_repair: () => new Promise(() => undefined) });
    view = await render(<SystemRepairPanel s={en} pushToast={() => undefined} />);
    await act(async () => button('Check integrity').click());

    expect(text()).toContain('Step 1 of 2');
    expect(text()).toContain('Quick status read');
    expect(view.container.querySelector('[data-testid="repair-percent"]')?.textContent).toBe('—');
    expect(view.container.querySelector('.repair-chart')?.getAttribute('data-empty')).toBe('true');
    expect(button('Shrink component store').disabled).toBe(true);
    expect(view.container.querySelectorAll('.repair-estimating')).toHaveLength(2);

    await act(async () => vi.advanceTimersByTime(1000));
    // Typical durations alone: 15 s for the quick read, 6 min for the scan.
    expect(view.container.querySelectorAll('.repair-estimating')).toHaveLength(0);
    expect(text()).toContain('~6 min');

    await act(async () => handleRepairProgress({ step: 'scan', step_index: 2, step_total: 2, percent: 0.5 }));
    const bar = view.container.querySelector('[role="progressbar"]')!;
    expect(bar.getAttribute('aria-label')).toBe('Checking the component store');
    expect(text()).toContain('Step 2 of 2');
    const active = view.container.querySelector<HTMLElement>('.repair-segment[data-state="active"] .repair-segment-fill');
    expect(active?.style.width).toBe('2%');
    expect(view.container.querySelector('.repair-segment[data-state="done"]')).not.toBeNull();

    await act(async () => handleRepairProgress({ step: 'scan', step_index: 2, step_total: 2, percent: 62.7 }));
    expect(view.container.querySelector('[data-testid="repair-percent"]')?.textContent).toBe('62%');
    await act(async () => vi.advanceTimersByTime(121_000));
    expect(text()).toContain('Still at 62% after 2:01.');
    expect(view.container.querySelector('.repair-segment[data-state="active"]')?.getAttribute('data-stalled')).toBe('true');
  });

  it.each<[RepairStatus, string, string]>([
    ['completed', 'Run a full repair anyway', 'repair'],
    ['healthy', 'Run a full repair anyway', 'system_files'],
    ['repaired', 'Check integrity', 'check'],
    ['repairable', 'Yes, repair now', 'repair'],
    ['unrepairable', 'Yes, repair now', 'repair'],
  ])('a %s outcome: "%s" starts %s', async (status, label, job) => {
    const host = installScriptedHost({ run_system_repair: () => new Promise(() => undefined) });
    updateRepairJob({ outcome: { status, steps: [] } });
    view = await render(<SystemRepairPanel s={en} pushToast={() => undefined} />);
    expect(view.container.querySelector('.tool-details')).toBeNull(); // no steps, no output
    await act(async () => button(label).click());
    expect(host.calls).toEqual([{ command: 'run_system_repair', args: { job } }]);
    expect(getRepairJob().running).toBe(job);
  });

  it('"Not now" returns to the idle view without a call; the output names each step', async () => {
    const host = installScriptedHost({});
    const outcome: RepairOutcome = {
      status: 'unrepairable',
      steps: [
        { step: 'restore', exit_code: -2146498529, tail: 'Error: 0x800f081f\nThe source files could not be found.' },
        { step: 'odd', exit_code: 0, tail: '<b>kept as text</b>' },
      ],
    };
    updateRepairJob({ outcome });
    view = await render(<SystemRepairPanel s={en} pushToast={() => undefined} />);
    expect(text()).toContain('An in-place upgrade of Windows is usually the next step.');
    expect(view.container.querySelector('pre')?.textContent).toBe(
      '--- Repairing the component store (exit -2146498529)\nError: 0x800f081f\nThe source files could not be found.\n\n--- odd (exit 0)\n<b>kept as text</b>',
    );
    expect(view.container.querySelector('pre b')).toBeNull();
    await act(async () => button('Not now').click());
    expect(host.calls).toEqual([]);
    expect(text()).toContain('Runs as administrator');
  });

  it('shows a failed job as an error toast and returns to idle; a one-step job has no step line', async () => {
    let fail: (reason: unknown) => void = () => undefined;
    installScriptedHost({ run_system_repair: () => new Promise((_, reject) => (fail = reject)) });
    const toasts: [string, string][] = [];
    view = await render(<SystemRepairPanel s={en} pushToast={(kind, message) => toasts.push([kind, message])} />);
    await act(async () => button('Shrink component store').click());
    expect(text()).toContain('Shrinking the component store');
    expect(text()).not.toContain('Step 1 of 1');
    await act(async () => fail('the elevated action exited with code -1'));
    await settle();
    expect(toasts).toEqual([['error', 'the elevated action exited with code -1']]);
    expect(button('Check integrity')).toBeDefined();
  });
});
