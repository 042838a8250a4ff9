import { act, createElement } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { GpuPowerInfo } from '../../api/gpu_power';
import type { GpuReading, ThermalReport } from '../../api/thermal';
import { en } from '../../i18n/en';
import { installScriptedHost, render, settle, type Rendered } from '../../lib/test_support';
import { detectActiveProfile, matchingProfile, profileTarget } from './gpu_profiles';
import { classifySession, formatGb, formatWatchTime, litSegments, tracePoints, type SessionSample } from './thermal';
import { ThermalPowerCard } from './ThermalPowerCard';

const card = (change: Partial<GpuReading> = {}): GpuReading => ({
  name: 'Card A',
  temp_c: 60,
  utilization_pct: 40,
  vram_used_mb: 1024,
  vram_total_mb: 8192,
  fan_pct: 30,
  power_w: 100,
  power_limit_w: 200,
  driver_version: '551.23',
  ...change,
});

const report = (gpus: GpuReading[]): ThermalReport => ({ cpu_temp_c: 50, cpu_source: 'acpi', gpus, gpu_source: 'nvidia-smi' });

const info = (change: Partial<GpuPowerInfo> = {}): GpuPowerInfo => ({
  supported: true,
  current_w: 320,
  default_w: 320,
  min_w: 100,
  max_w: 350,
  default_is_max: false,
  max_clock_mhz: 2100,
  current_clock_mhz: 210,
  ...change,
});

const samples = (count: number, tempC: number, loadPct: number | null): SessionSample[] =>
  Array.from({ length: count }, () => ({ tempC, loadPct }));

describe('the readings and the verdict', () => {
  it.each([
    ['no samples', 'idle', []],
    ['one hot sample among idle ones', 'risky', [...samples(59, 40, 0), { tempC: 84, loadPct: 0 }]],
    ['5 loaded, all cool', 'better', [...samples(5, 64.9, 30), ...samples(20, 80, 29)]],
    ['4 loaded', 'idle', samples(4, 50, 100)],
    ['a loaded sample at exactly 65', 'normal', [...samples(4, 50, 90), { tempC: 65, loadPct: 90 }]],
    ['usage null counts as unloaded', 'idle', samples(10, 70, null)],
  ] as const)('%s gives %s', (_, verdict, list) => expect(classifySession(list)).toBe(verdict));

  it('formats memory, watch time and the gauge as the panel shows them', () => {
    expect([8192, 10240, 1536, 10200, 0].map(formatGb)).toEqual(['8', '10', '1.5', '10', '0']);
    expect([0, 61, 6000].map(formatWatchTime)).toEqual(['00:00', '01:01', '100:00']);
    expect([20, 30, 65, 100, 120].map(litSegments)).toEqual([0, 0, 17, 34, 34]);
    // A flat trace runs across the middle; the scale is fixed to 60 samples.
    expect(tracePoints([50, 50])).toEqual([
      [0, 22],
      [9.5, 22],
    ]);
  });
});

describe('the power profiles', () => {
  it('computes every wattage from the card\'s limits', () => {
    const targets = (i: GpuPowerInfo) => (['silent', 'standard', 'gaming'] as const).map((key) => profileTarget(i, key));
    expect(targets(info())).toEqual([
      { watts: 192, lockClockMhz: null },
      { watts: 272, lockClockMhz: null },
      { watts: 350, lockClockMhz: 2100 },
    ]);
    // Without a default the base is the maximum; never below the minimum; no clock without one.
    expect(targets(info({ default_w: null, min_w: 250, max_clock_mhz: null }))).toEqual([
      { watts: 250, lockClockMhz: null },
      { watts: 298, lockClockMhz: null },
      { watts: 350, lockClockMhz: null },
    ]);
    expect(targets(info({ min_w: null }))).toEqual([null, null, null]);
  });

  it.each([
    ['Standard at 272 W', { current_w: 272 }, 'standard'],
    ['Gaming while the clock is at its maximum', { current_w: 350, current_clock_mhz: 2100 }, 'gaming'],
    ['not Gaming at a lower clock', { current_w: 350, current_clock_mhz: 2000 }, 'standard'],
    ['Silent first when both fall to the minimum', { current_w: 300, min_w: 300 }, 'silent'],
    ['Standard when nothing matches', { current_w: 123 }, 'standard'],
  ] as const)('detects %s', (_, change, key) => expect(detectActiveProfile(info(change))).toBe(key));

  it('counts no profile as matching a limit of the card\'s own', () => {
    expect(matchingProfile(info({ current_w: 123 }))).toBeNull();
    expect(matchingProfile(info({ current_w: 272 }))).toBe('standard');
  });
});

describe('the graphics-card panels', () => {
  let view: Rendered | undefined;
  afterEach(async () => {
    await view?.unmount();
    view = undefined;
    vi.useRealTimers();
  });

  const panels = () => [...view!.container.querySelectorAll<HTMLElement>('[data-gpu-panel]')];
  const metric = (panel: Element, label: string) => {
    const bar = panel.querySelector(`[data-metric="${label}"]`)!;
    return [bar.querySelector('[data-metric-value]')?.textContent, bar.querySelector('[data-metric-detail]')?.textContent];
  };

  it('shows each card\'s readings, and the picker only in the first while supported', async () => {
    installScriptedHost({
      thermal_report: report([
        card({ temp_c: 83.6, vram_used_mb: 8192, vram_total_mb: 10240, fan_pct: 0 }),
        card({ name: '<b>Card B</b>', temp_c: null, utilization_pct: null, vram_total_mb: 0, power_limit_w: 0 }),
      ]),
      gpu_power_info: info(),
    });
    view = await render(createElement(ThermalPowerCard, { s: en, pushToast: vi.fn() }));
    await settle();
    const [first, second] = panels();
    expect(first.querySelector('[data-gpu-temp]')!.textContent).toBe('84°');
    expect(first.querySelector('[data-gpu-temp]')!.getAttribute('fill')).toBe('#fbbf24');
    expect(first.querySelector('[data-gpu-temp-word]')!.textContent).toBe('WARM');
    expect(metric(first, en.hardware.vram)).toEqual(['80%', '8 / 10 GB']);
    expect(metric(first, en.hardware.fan)).toEqual(['0%', en.hardware.fanIdle]);
    expect(metric(first, en.hardware.power)).toEqual(['100 W', '200 W limit']);
    expect(first.querySelector('[data-power-picker]')).not.toBeNull();

    expect(second.querySelector('h2')!.textContent).toBe('<b>Card B</b>');
    expect(second.querySelector('b')).toBeNull();
    expect(second.querySelector('[data-no-temp]')!.textContent).toBe(en.hardware.noTempSensor);
    expect(metric(second, en.hardware.load)).toEqual(['—', undefined]);
    expect(metric(second, en.hardware.vram)).toEqual(['—', '1 / 0 GB']);
    expect(second.querySelector(`[data-metric="${en.hardware.vram}"] [data-metric-fill]`)).toBeNull();
    expect(metric(second, en.hardware.power)).toEqual(['100 W', '0 W limit']);
    expect(second.querySelector('[data-verdict]')!.getAttribute('data-verdict')).toBe('idle');
    expect(second.querySelector('[data-peak]')).toBeNull();
    expect(second.querySelector('[data-power-picker]')).toBeNull();
  });

  it.each([
    ['unsupported', () => ({ ...info(), supported: false })],
    ['failing', () => {
      throw 'no tool';
    }],
  ])('shows no picker when the card\'s limits are %s', async (_, answer) => {
    installScriptedHost({ thermal_report: report([card()]), gpu_power_info: answer });
    view = await render(createElement(ThermalPowerCard, { s: en, pushToast: vi.fn() }));
    await settle();
    expect(panels()).toHaveLength(1);
    expect(view.container.querySelector('[data-power-picker]')).toBeNull();
  });

  it('draws the trace from the 4th temperature on, with its range', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const temps = [50.4, 61.6, 55, 58];
    installScriptedHost({ thermal_report: () => report([card({ temp_c: temps.shift() ?? 58 })]), gpu_power_info: info() });
    view = await render(createElement(ThermalPowerCard, { s: en, pushToast: vi.fn() }));
    await settle();
    for (let poll = 2; poll <= 4; poll += 1) {
      expect(view.container.querySelector('[data-gpu-trace-block]')).toBeNull();
      await act(async () => vi.advanceTimersByTime(2000));
      await settle();
    }
    expect(view.container.querySelector('[data-trace-range]')!.textContent).toBe('min 50° · max 62°');
    expect(view.container.querySelector('[data-peak]')!.textContent).toBe('62°');
  });

  const apply = async (setAnswer: () => unknown) => {
    let current = info();
    const pushToast = vi.fn();
    const host = installScriptedHost({
      thermal_report: report([card()]),
      gpu_power_info: () => current,
      set_gpu_profile: (args: Record<string, unknown>) => {
        const answer = setAnswer();
        current = info({ current_w: args.watts as number });
        return answer;
      },
    });
    vi.useFakeTimers({ toFake: ['setTimeout', 'setInterval', 'clearInterval'] });
    view = await render(createElement(ThermalPowerCard, { s: en, pushToast }));
    await settle();
    const picker = view.container.querySelector('[data-power-picker]')!;
    const button = (key: string) => picker.querySelector<HTMLButtonElement>(`[data-profile="${key}"]`)!;
    expect(['silent', 'standard', 'gaming'].map((key) => button(key).querySelector('[data-profile-watts]')!.textContent)).toEqual([
      '192 W',
      '272 W',
      '350 W',
    ]);
    // 320 W matches no profile: Standard is selected and can be applied.
    expect(button('standard').getAttribute('aria-pressed')).toBe('true');
    const applyButton = picker.querySelector<HTMLButtonElement>('[data-profile-apply]')!;
    expect(picker.querySelector('[data-profile-will-set]')!.textContent).toBe('Will set 272 W, automatic clock');
    await act(async () => applyButton.click());
    expect(applyButton.disabled).toBe(true);
    expect(applyButton.textContent).toBe(en.hardware.profileStageReading);
    await act(async () => vi.advanceTimersByTime(420));
    await settle();
    await act(async () => vi.advanceTimersByTime(700));
    await settle();
    return { host, pushToast, applyButton, commands: () => host.calls.map((call) => call.command) };
  };

  it('applies Standard, toasts the limit and reads the card again', async () => {
    const { host, pushToast, applyButton, commands } = await apply(() => null);
    expect(host.calls.find((call) => call.command === 'set_gpu_profile')!.args).toEqual({ watts: 272, lockClockMhz: null });
    expect(pushToast).toHaveBeenCalledWith('success', 'Limit set to 272 W.');
    expect(commands().filter((command) => command === 'gpu_power_info')).toHaveLength(2);
    expect(applyButton.textContent).toBe(en.hardware.profileActive);
    expect(applyButton.disabled).toBe(true);
  });

  it('toasts a refusal as the back end gave it and reads nothing again', async () => {
    const declined = 'elevation was cancelled or failed: The operation was canceled by the user. (os error 1223)';
    const { pushToast, applyButton, commands } = await apply(() => {
      throw declined;
    });
    expect(pushToast.mock.calls).toEqual([['error', declined]]);
    expect(commands().filter((command) => command === 'gpu_power_info')).toHaveLength(1);
    expect(applyButton.textContent).toBe(en.hardware.profileApply);
    expect(applyButton.disabled).toBe(false);
  });
});
