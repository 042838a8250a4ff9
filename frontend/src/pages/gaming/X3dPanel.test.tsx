import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import type { X3dProcess, X3dReport } from '../../api/x3d';
import { setTransportForTesting } from '../../host';
import { en } from '../../i18n/en';
import { installScriptedHost, render, settle, type Rendered } from '../../lib/test_support';
import { X3dPanel } from './X3dPanel';

const TOP_DIE = 0xffff_ffff_0000_0000n;

const die = (index: number, mask: number | bigint, l3: number) => ({
  index,
  mask,
  logical_count: 8,
  l3_bytes: l3,
});

const READY: X3dReport = {
  cpu: 'Test 16-Core',
  ccds: [die(0, 255, 96 * 1048576), die(1, 65280, 32 * 1048576)],
  vcache_ccd: 0,
  status: 'ready',
};

const GAME: X3dProcess = { pid: 42, name: '<b>game</b>.exe', cpu_pct: 12.34, memory_bytes: 1.5 * 1073741824, affinity: null };

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  setTransportForTesting(null);
});

const toasts: [string, string][] = [];
async function show() {
  toasts.length = 0;
  view = await render(<X3dPanel s={en} pushToast={(kind, message) => toasts.push([kind, message])} />);
  await settle();
  return view.container;
}

const buttonOf = (root: HTMLElement, pid: number) =>
  root.querySelector<HTMLButtonElement>(`[data-x3d-process="${pid}"] button`)!;
const dies = (root: HTMLElement) =>
  [...root.querySelectorAll('[data-die]')].map((card) => [
    card.querySelector('[data-die-cache]')!.textContent,
    card.querySelector('[data-vcache-badge]')?.textContent ?? null,
  ]);

describe('the 3D V-Cache panel', () => {
  it('shows each status with its dies and note, and the process section only when ready', async () => {
    const cases: [X3dReport, (string | null)[][], string | null][] = [
      [READY, [['96 MB L3', 'V-Cache'], ['32 MB L3', null]], null],
      [{ ...READY, ccds: [die(0, 255, 1.5 * 1048576)], vcache_ccd: null, status: 'single_die' }, [['2 MB L3', null]], en.x3d.singleDie],
      [{ ...READY, vcache_ccd: null, status: 'uniform_cache' }, [['96 MB L3', null], ['32 MB L3', null]], en.x3d.uniformCache],
      [{ cpu: 'Unknown processor', ccds: [], vcache_ccd: null, status: 'unavailable' }, [], en.x3d.unavailable],
    ];
    for (const [report, expectedDies, note] of cases) {
      const host = installScriptedHost({ x3d_report: report, x3d_processes: [] });
      const root = await show();
      expect(root.querySelector('[data-x3d-cpu]')!.textContent).toBe(`Processor ${report.cpu}`);
      expect(dies(root)).toEqual(expectedDies);
      expect(root.querySelector('[data-x3d-note]')?.textContent ?? null).toBe(note);
      const ready = report.status === 'ready';
      expect(root.textContent!.includes(en.x3d.noProcesses)).toBe(ready);
      expect(host.calls.map((c) => c.command)).toEqual(ready ? ['x3d_report', 'x3d_processes'] : ['x3d_report']);
      await view!.unmount();
      view = undefined;
    }
  });

  it('draws nothing and toasts the failure when the report cannot be read', async () => {
    installScriptedHost({});
    const root = await show();
    expect(root.innerHTML).toBe('');
    expect(toasts).toEqual([['error', 'Command x3d_report not found']]);
  });

  it('aligns a process with the die mask exactly as read, then offers Reset once the new list shows it', async () => {
    const report = { ...READY, ccds: [die(0, 255, 32 * 1048576), die(1, TOP_DIE, 96 * 1048576)], vcache_ccd: 1 };
    let affinity: number | bigint | null = null;
    const host = installScriptedHost({
      x3d_report: report,
      x3d_processes: () => [{ ...GAME, affinity }],
      x3d_align: (args: Record<string, unknown>) => {
        affinity = args.mask as bigint;
        return null;
      },
      x3d_reset: () => {
        affinity = 0xffff;
        return null;
      },
    });
    const root = await show();
    const row = root.querySelector('[data-x3d-process="42"]')!;
    expect(row.querySelector('.truncate')!.textContent).toBe('<b>game</b>.exe');
    expect(row.querySelector('b')).toBeNull();
    expect(row.querySelector('[data-x3d-usage]')!.textContent).toBe('12.3% \u00b7 1.50 GB');
    expect(buttonOf(root, 42).textContent).toBe('Align');

    await act(async () => buttonOf(root, 42).click());
    await settle();
    expect(host.calls.find((c) => c.command === 'x3d_align')!.args).toEqual({ pid: 42, mask: TOP_DIE });
    expect(toasts).toEqual([['success', '<b>game</b>.exe pinned to the V-Cache die.']]);
    expect(root.querySelector('[data-aligned]')!.textContent).toBe('Aligned');
    expect(buttonOf(root, 42).textContent).toBe('Reset');

    await act(async () => buttonOf(root, 42).click());
    await settle();
    expect(host.calls.find((c) => c.command === 'x3d_reset')!.args).toEqual({ pid: 42 });
    expect(toasts[1]).toEqual(['success', '<b>game</b>.exe returned to every core.']);
    expect(buttonOf(root, 42).textContent).toBe('Align');
    expect(host.calls.filter((c) => c.command === 'x3d_processes')).toHaveLength(3);
  });

  it('shows a refusal as it came and does not read the list again', async () => {
    const host = installScriptedHost({
      x3d_report: READY,
      x3d_processes: [GAME],
      x3d_align: () => {
        throw 'process 42 could not be opened - it is likely running with higher privileges than this app';
      },
    });
    const root = await show();
    await act(async () => buttonOf(root, 42).click());
    await settle();
    expect(toasts).toEqual([
      ['error', 'process 42 could not be opened - it is likely running with higher privileges than this app'],
    ]);
    expect(host.calls.filter((c) => c.command === 'x3d_processes')).toHaveLength(1);
    expect(buttonOf(root, 42).disabled).toBe(false);
  });

  it('disables a row while its request runs and shows the placeholder only while not loading', async () => {
    let finish: () => void = () => undefined;
    let list: X3dProcess[] = [GAME];
    installScriptedHost({
      x3d_report: READY,
      x3d_processes: () => list,
      x3d_align: () => new Promise((resolve) => (finish = () => resolve(null))),
    });
    const root = await show();
    await act(async () => buttonOf(root, 42).click());
    expect(buttonOf(root, 42).disabled).toBe(true);
    list = [];
    await act(async () => finish());
    await settle();
    expect(root.textContent).toContain(en.x3d.noProcesses);
    expect(root.querySelector<HTMLButtonElement>('.tool-secondary-action')!.textContent).toBe('Refresh');
  });
});
