import { act, createElement } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { GpuReading, ThermalReport } from '../../api/thermal';
import { en } from '../../i18n/en';
import { installScriptedHost, render, settle, type Rendered } from '../../lib/test_support';
import { HardwarePage } from './HardwarePage';
import { tempColour, withReadings } from './thermal';
import { ThermalPowerCard } from './ThermalPowerCard';
import type { PageProps } from '../../shell/types';

const gpu = (name: string, temp_c: number | null, utilization_pct: number | null = 40): GpuReading => ({
  name,
  temp_c,
  utilization_pct,
  vram_used_mb: 1024,
  vram_total_mb: 8192,
  fan_pct: 30,
  power_w: 100,
  power_limit_w: 200,
  driver_version: '551.23',
});

const report = (cpu_temp_c: number | null, gpus: GpuReading[] = []): ThermalReport => ({
  cpu_temp_c,
  cpu_source: cpu_temp_c === null ? 'unavailable' : 'acpi',
  gpus,
  gpu_source: gpus.length === 0 ? 'none' : 'nvidia-smi',
});

describe('the temperature bands and the history', () => {
  it.each([
    [84, '#f87171'],
    [83.6, '#fbbf24'],
    [72, '#fbbf24'],
    [71.9, '#34d399'],
    [50, '#34d399'],
    [49.9, '#38bdf8'],
  ])('%d °C is coloured %s', (temp, colour) => expect(tempColour(temp)).toBe(colour));

  it('keeps the newest 60 temperatures per card name, passing over cards without one', () => {
    let history = withReadings(new Map(), [gpu('A', 40, null), gpu('B', null)]);
    expect([...history.keys()]).toEqual(['A']);
    expect(history.get('A')).toEqual({ trace: [40], session: [{ tempC: 40, loadPct: null }] });
    const before = history;
    for (let i = 1; i <= 70; i += 1) history = withReadings(history, [gpu('A', 40 + i), gpu('B', 30)]);
    expect(before.get('A')!.trace).toEqual([40]);
    expect(history.get('A')!.trace).toHaveLength(60);
    expect(history.get('A')!.trace[0]).toBe(51);
    expect(history.get('A')!.session.at(-1)).toEqual({ tempC: 110, loadPct: 40 });
    expect(history.get('B')!.session).toHaveLength(60);
  });
});

describe('ThermalPowerCard', () => {
  let view: Rendered | undefined;
  const panel = () => view!.container.querySelector('[data-card="thermal"]')!;
  const tick = async (ms: number) => {
    await act(async () => vi.advanceTimersByTime(ms));
    await settle();
  };
  beforeEach(() => vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] }));
  afterEach(async () => {
    await view?.unmount();
    view = undefined;
    vi.useRealTimers();
  });

  it('polls every 2000 ms whether or not the last reply came, and stops when it leaves', async () => {
    const pending: ((reply: ThermalReport) => void)[] = [];
    const host = installScriptedHost({ thermal_report: () => new Promise<ThermalReport>((resolve) => pending.push(resolve)) });
    view = await render(createElement(ThermalPowerCard, { s: en, pushToast: vi.fn() }));
    await settle();
    expect(panel().querySelector('.animate-pulse')).not.toBeNull();
    await tick(4000);
    // The power limits are read once at mount, never polled.
    expect(host.calls.map((call) => call.command)).toEqual([
      'thermal_report',
      'gpu_power_info',
      'thermal_report',
      'thermal_report',
    ]);

    // Replies are applied as they arrive, whatever their order.
    pending[1](report(83.6));
    await settle();
    const figure = () => panel().querySelector<HTMLElement>('[data-cpu-temp]')!;
    expect(figure().textContent).toBe('84°');
    expect(figure().style.color).toBe('#fbbf24');
    expect(panel().textContent).toContain(en.hardware.cpuAcpiSource);
    expect(panel().textContent).toContain(en.hardware.noGpuTool);
    pending[0](report(84.0, [gpu('Card A', 60)]));
    await settle();
    expect(figure().style.color).toBe('#f87171');
    expect(panel().textContent).not.toContain(en.hardware.noGpuTool);

    await view.unmount();
    view = undefined;
    pending[2](report(null));
    await settle();
    await act(async () => vi.advanceTimersByTime(10_000));
    expect(host.calls).toHaveLength(4);
  });

  it('says the sensors cannot be read only when the first poll fails before any reply', async () => {
    let answer: () => unknown = () => {
      throw 'no';
    };
    installScriptedHost({ thermal_report: () => answer() });
    view = await render(createElement(ThermalPowerCard, { s: en, pushToast: vi.fn() }));
    await settle();
    expect(panel().textContent).toBe(en.hardware.thermalsUnavailable);

    answer = () => report(null);
    await tick(2000);
    expect(panel().textContent).toContain(en.hardware.cpuNoSensor);
    expect(panel().querySelector('[data-cpu-temp]')).toBeNull();

    // Once shown, a failure leaves the last readings on screen.
    answer = () => {
      throw 'no';
    };
    await tick(2000);
    expect(panel().textContent).toContain(en.hardware.cpuNoSensor);
  });
});

describe('HardwarePage', () => {
  it('shows the skeleton until two animation frames have passed, and cancels the pending one', async () => {
    const frames = new Map<number, FrameRequestCallback>();
    let next = 0;
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
      next += 1;
      frames.set(next, callback);
      return next;
    });
    vi.stubGlobal('cancelAnimationFrame', (id: number) => frames.delete(id));
    const runFrames = async () => {
      const due = [...frames.entries()];
      frames.clear();
      await act(async () => due.forEach(([, callback]) => callback(0)));
    };
    installScriptedHost({ thermal_report: report(50), reboot_pending: false });
    const props = { s: en, pushToast: vi.fn() } as unknown as PageProps;
    try {
      const view = await render(createElement(HardwarePage, props));
      const skeleton = () => view.container.querySelector('[data-hardware-skeleton]');
      expect(view.container.textContent).toContain(en.hardware.intro);
      expect(skeleton()).not.toBeNull();
      await runFrames();
      expect(skeleton()).not.toBeNull();
      await runFrames();
      await settle();
      expect(skeleton()).toBeNull();
      const cards = [...view.container.querySelectorAll('[data-card]')].map((card) => card.getAttribute('data-card'));
      expect(cards).toEqual(['thermal', 'driver-updates', 'driver-pages']);
      await view.unmount();

      const left = await render(createElement(HardwarePage, props));
      await runFrames();
      await left.unmount();
      expect(frames.size).toBe(0);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
