import { act, createElement } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { en } from '../../i18n/en';
import { render, settle, installScriptedHost, type Rendered } from '../../lib/test_support';
import type { SystemStats } from '../../api/system';
import { clampPercent, formatGbPair, usageColour, uptimeText } from './system_monitor';
import { SystemMonitorCard } from './SystemMonitorCard';
import { UsageGauge } from './UsageGauge';

const GIB = 1024 ** 3;
const RED = '#f87171';
const AMBER = '#fbbf24';
const GREEN = '#34d399';

const stats = (extra: Partial<SystemStats> = {}): SystemStats => ({
  cpu_usage: 12.5,
  cpu_name: 'Simulated Processor 8-Core',
  cpu_cores: 8,
  ram_used: 7.9 * GIB,
  ram_total: 15.9 * GIB,
  disk_used: 120 * GIB,
  disk_total: 476.9 * GIB,
  os_name: 'Windows 11 Pro',
  uptime_secs: 3659,
  ...extra,
});

describe('the gauge rules', () => {
  it.each([
    // The colour follows the clamped value before it is rounded for the text.
    [100.4, 100, RED, '100%'],
    [85, 85, RED, '85%'],
    [84.9, 84.9, AMBER, '85%'],
    [60, 60, AMBER, '60%'],
    [59.6, 59.6, GREEN, '60%'],
    [-3, 0, GREEN, '0%'],
    [null, 0, GREEN, '0%'],
    [Number.NaN, 0, GREEN, '0%'],
  ])('%j is held at %j, coloured %s, reading %s', async (raw, held, colour, text) => {
    expect(clampPercent(raw)).toBe(held);
    expect(usageColour(clampPercent(raw))).toBe(colour);
    const view = await render(createElement(UsageGauge, { label: 'CPU', sublabel: '8 cores', pct: raw }));
    const arc = view.container.querySelector('[data-arc]')!;
    expect(arc.getAttribute('stroke')).toBe(colour);
    expect(view.container.querySelector('text')!.textContent).toBe(text);
    const full = Number(arc.getAttribute('stroke-dasharray'));
    expect(Number(arc.getAttribute('stroke-dashoffset'))).toBeCloseTo(full * (1 - held / 100), 6);
    await view.unmount();
  });

  it.each([
    [7.9 * GIB, 15.9 * GIB, '7.9 / 15.9 GB'],
    [0, 0, '0.0 / 0.0 GB'],
    [1.04 * GIB, 2 * GIB, '1.0 / 2.0 GB'],
  ])('formatGbPair(%d, %d) is %s', (used, total, text) => expect(formatGbPair(used, total)).toBe(text));

  it.each([
    [0, '0h 0m'],
    [3659, '1h 0m'],
    [90061, '25h 1m'],
    [180_000, '50h 0m'],
  ])('uptime %d reads %s', (seconds, text) => expect(uptimeText(en, seconds)).toBe(text));
});

describe('SystemMonitorCard', () => {
  let view: Rendered | undefined;
  const card = () => view!.container.querySelector('[data-testid="system-monitor"]')!;
  const gauges = () =>
    [...view!.container.querySelectorAll('.usage-gauge')].map((gauge) => [
      gauge.querySelector('.usage-gauge-label')!.textContent,
      gauge.querySelector('.usage-gauge-sublabel')!.textContent,
      gauge.querySelector('text')!.textContent,
    ]);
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

  it('shows the three gauges and the footer of a reply, outside names as plain text', async () => {
    const name = '<img src=x onerror="alert(1)">Simulated Processor 8-Core';
    installScriptedHost({ system_stats: stats({ cpu_name: name, uptime_secs: 90061, disk_used: 0, disk_total: 0 }) });
    view = await render(createElement(SystemMonitorCard, { s: en }));
    await settle();
    expect(gauges()).toEqual([
      ['CPU', '8 cores', '13%'],
      ['Memory', '7.9 / 15.9 GB', '50%'],
      ['Disk', '0.0 / 0.0 GB', '0%'],
    ]);
    expect(view.container.querySelector('.system-monitor-foot')!.textContent).toBe(
      `${name}•Windows 11 Pro•Up for 25h 1m`,
    );
    expect(view.container.querySelector('.system-monitor-cpu')!.getAttribute('title')).toBe(name);
    expect(view.container.querySelector('img')).toBeNull();
  });

  it('polls every 2500 ms, keeps the placeholder or the last figures through failures', async () => {
    let answer: () => unknown = () => {
      throw 'system monitor state is unavailable';
    };
    const host = installScriptedHost({ system_stats: () => answer() });
    view = await render(createElement(SystemMonitorCard, { s: en }));
    await settle();
    expect(card().getAttribute('aria-busy')).toBe('true');
    expect(gauges()).toEqual([]);

    answer = () => stats({ cpu_usage: 40 });
    await tick(2499);
    expect(host.calls).toHaveLength(1);
    await tick(1);
    expect(host.calls).toHaveLength(2);
    expect(gauges()[0][2]).toBe('40%');

    answer = () => {
      throw 'system monitor state is unavailable';
    };
    await tick(2500);
    expect(host.calls).toHaveLength(3);
    expect(gauges()[0][2]).toBe('40%');
  });

  it('drops a reply that comes after a newer one, and stops polling on unmount', async () => {
    const pending: ((value: SystemStats) => void)[] = [];
    const host = installScriptedHost({ system_stats: () => new Promise<SystemStats>((resolve) => pending.push(resolve)) });
    view = await render(createElement(SystemMonitorCard, { s: en }));
    await tick(2500);
    expect(pending).toHaveLength(2);
    pending[1](stats({ cpu_usage: 70 }));
    await settle();
    pending[0](stats({ cpu_usage: 10 }));
    await settle();
    expect(gauges()[0][2]).toBe('70%');

    await tick(2500);
    await view.unmount();
    view = undefined;
    pending[2](stats({ cpu_usage: 90 }));
    await settle();
    await act(async () => vi.advanceTimersByTime(10_000));
    expect(host.calls).toHaveLength(3);
  });
});
