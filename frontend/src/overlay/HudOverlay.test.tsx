import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { HudSnapshot } from '../api/overlay';
import { setTransportForTesting, type Transport } from '../host';
import type { EventHandler } from '../host/transport';
import { render, settle, type Rendered } from '../lib/test_support';
import { HudOverlay } from './HudOverlay';
import { baseSnapshot, frames } from './hud_test_fixture';

interface Pending {
  command: string;
  args: Record<string, unknown>;
  resolve: (value: unknown) => void;
  reject: (error: unknown) => void;
}

// A host whose every call waits until the test answers it, and whose events the test sends.
function heldHost() {
  const pending: Pending[] = [];
  const calls: { command: string; args: Record<string, unknown> }[] = [];
  const handlers = new Set<EventHandler>();
  const transport: Transport = {
    invoke: (command, args) => {
      calls.push({ command, args });
      if (command.startsWith('plugin:')) return Promise.resolve(null);
      return new Promise((resolve, reject) => pending.push({ command, args, resolve, reject }));
    },
    subscribe: (handler) => {
      handlers.add(handler);
      return () => handlers.delete(handler);
    },
    windowLabel: () => 'hud',
  };
  setTransportForTesting(transport);
  const take = (command: string) => {
    const at = pending.findIndex((entry) => entry.command === command);
    if (at < 0) throw new Error(`no pending ${command}`);
    return pending.splice(at, 1)[0];
  };
  return {
    calls,
    count: (command: string) => calls.filter((entry) => entry.command === command).length,
    answer: async (command: string, value: unknown) => {
      const entry = take(command);
      await act(async () => entry.resolve(value));
      await settle();
    },
    fail: async (command: string, error: unknown) => {
      const entry = take(command);
      await act(async () => entry.reject(error));
      await settle();
    },
    emit: async (event: string, payload: unknown) => {
      await act(async () => {
        for (const handler of [...handlers]) handler(event, payload);
      });
    },
  };
}

let view: Rendered | undefined;
let size = { width: 0, height: 0 };
// The live resize observers' callbacks; jsdom lays nothing out, so the tests say when a size
// changed.
let resized: (() => void)[] = [];
class RecordingResizeObserver {
  private readonly callback: () => void;
  constructor(callback: () => void) {
    this.callback = callback;
  }
  observe() {
    resized.push(this.callback);
  }
  disconnect() {
    resized = resized.filter((callback) => callback !== this.callback);
  }
}

beforeEach(() => {
  vi.useFakeTimers();
  size = { width: 0, height: 0 };
  resized = [];
  vi.stubGlobal('ResizeObserver', RecordingResizeObserver);
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(
    () => ({ width: size.width, height: size.height }) as DOMRect,
  );
});

afterEach(async () => {
  await view?.unmount();
  view = undefined;
  setTransportForTesting(null);
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

async function mount() {
  const host = heldHost();
  view = await render(<HudOverlay />);
  await settle();
  return host;
}

const panel = () => view!.container.querySelector<HTMLElement>('[data-testid="hud-panel"]');
const rowLabels = () =>
  [...view!.container.querySelectorAll('[data-row]')].map((row) =>
    [...row.querySelectorAll('[data-cell]')].map((cell) => cell.getAttribute('data-cell')),
  );
const wait = async (ms: number) => {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
};

describe('HudOverlay', () => {
  it('draws nothing before the first snapshot and keeps the last one when a poll fails', async () => {
    const host = await mount();
    expect(view!.container.innerHTML).toBe('');
    await host.fail('hud_snapshot', 'no figures');
    expect(view!.container.innerHTML).toBe('');
    await wait(1000);
    await host.answer('hud_snapshot', { ...baseSnapshot, fps: frames(null) });
    expect(rowLabels()).toEqual([['FPS', 'CPU', 'GPU'], ['TEMP', 'RAM', 'VRAM']]);
    await wait(1000);
    await host.fail('hud_snapshot', 'no figures');
    expect(rowLabels()).toEqual([['FPS', 'CPU', 'GPU'], ['TEMP', 'RAM', 'VRAM']]);
  });

  it('chains its polls: one in flight, the next a second after the answer, none after unmount', async () => {
    const host = await mount();
    await wait(5000);
    expect(host.count('hud_snapshot')).toBe(1);
    await host.answer('hud_snapshot', baseSnapshot);
    await wait(999);
    expect(host.count('hud_snapshot')).toBe(1);
    await wait(1);
    expect(host.count('hud_snapshot')).toBe(2);
    await host.answer('hud_snapshot', baseSnapshot);
    await view!.unmount();
    view = undefined;
    await wait(5000);
    expect(host.count('hud_snapshot')).toBe(2);
  });

  it('lets a late start-up answer beat an earlier event, and later events beat the answer', async () => {
    const host = await mount();
    await host.answer('hud_snapshot', baseSnapshot);
    await host.emit('hud-compact', true);
    expect(panel()!.dataset.layout).toBe('compact');
    await host.answer('hud_is_compact', false);
    expect(panel()!.dataset.layout).toBe('full');
    await host.emit('hud-compact', true);
    expect(panel()!.dataset.layout).toBe('compact');
  });

  it('shows the process, its priority and the chip only in the full layout, names as text', async () => {
    const host = await mount();
    await host.answer('hud_snapshot', {
      ...baseSnapshot,
      bottleneck: 'gpu',
      foreground: { name: '<b>bold</b>', pid: 7, priority: 'Below normal' },
    } satisfies HudSnapshot);
    const name = view!.container.querySelector('[data-process]')!;
    expect(name.textContent).toBe('<b>bold</b>');
    expect(name.querySelector('b')).toBeNull();
    expect(view!.container.querySelector('[data-priority]')!.textContent).toBe('BELOW NORMAL');
    const chip = view!.container.querySelector<HTMLElement>('[data-chip]')!;
    expect([chip.textContent, chip.style.color]).toEqual(['GPU BOUND', '#38bdf8']);
    expect(panel()!.style.fontFamily).toBe('Inter, system-ui, sans-serif');
    await host.answer('hud_is_compact', true);
    expect(view!.container.querySelector('[data-process], [data-priority], [data-chip]')).toBeNull();
    expect(view!.container.querySelector('[data-bar]')).toBeNull();
  });

  it('draws a dash for a missing process and bars by share, empty without one', async () => {
    const host = await mount();
    await host.answer('hud_snapshot', { ...baseSnapshot, foreground: null, cpu_pct: 85, gpu_pct: null });
    expect(view!.container.querySelector('[data-process]')!.textContent).toBe('\u2014');
    expect(view!.container.querySelector('[data-priority]')).toBeNull();
    const fill = (label: string) =>
      view!.container.querySelector<HTMLElement>(`[data-cell="${label}"] [data-fill]`);
    expect([fill('CPU')!.style.width, fill('CPU')!.style.background]).toEqual(['85%', '#f87171']);
    expect(fill('RAM')!.style.width).toBe('37.5%');
    expect(fill('GPU')).toBeNull();
    expect(view!.container.querySelector('[data-cell="GPU"] [data-bar]')).not.toBeNull();
  });

  it('asks for a window size only when the rounded panel size changes', async () => {
    const host = await mount();
    size = { width: 311.2, height: 57.5 };
    await host.answer('hud_snapshot', baseSnapshot);
    size = { width: 311.9, height: 57.1 };
    await act(async () => resized.forEach((callback) => callback()));
    size = { width: 200, height: 36 };
    await act(async () => resized.forEach((callback) => callback()));
    size = { width: 0, height: 36 };
    await act(async () => resized.forEach((callback) => callback()));
    const sizes = host.calls.filter((entry) => entry.command === 'plugin:window|set_size').map((entry) => entry.args);
    expect(sizes).toEqual([
      { width: 312, height: 58 },
      { width: 200, height: 36 },
    ]);
  });

  it('starts dragging on a primary press only', async () => {
    const host = await mount();
    await host.answer('hud_snapshot', baseSnapshot);
    const press = (button: number) =>
      act(async () => {
        panel()!.dispatchEvent(new MouseEvent('mousedown', { button, bubbles: true }));
      });
    await press(2);
    await press(1);
    expect(host.count('plugin:window|start_dragging')).toBe(0);
    await press(0);
    expect(host.count('plugin:window|start_dragging')).toBe(1);
  });
});
