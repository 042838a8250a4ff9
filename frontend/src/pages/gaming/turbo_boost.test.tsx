import { act, createElement } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { en } from '../../i18n/en';
import { installScriptedHost, render, settle, type Rendered } from '../../lib/test_support';
import { dialArc, dialPoint, dialAngle } from './boost_gauge';
import { BoostGauge } from './BoostGauge';
import { clockLine, measuredGain, readoutText } from './turbo_boost';
import { TurboBoostPanel } from './TurboBoostPanel';

describe('the readout', () => {
  it.each([
    [1.03, '1.03x faster'],
    [1.029, '1.03x faster - a modest gain'],
    [1.005, '1.00x faster - a modest gain'],
    [1.0049, en.turboBoost.gainAtCeiling],
    [0.8, en.turboBoost.gainAtCeiling],
  ])('a gain of %d reads %s', (gain, text) => expect(readoutText(en, gain, true)).toBe(text));

  it('reads the ceiling without a gain, and a gain only from two results over a positive score', () => {
    expect(readoutText(en, null, true)).toBe('Boost ceiling unlocked');
    expect(readoutText(en, null, false)).toBe('Boost ceiling locked');
    expect(measuredGain({ score: 0, duration_ms: 900 }, { score: 10, duration_ms: 900 })).toBeNull();
    expect(measuredGain(null, { score: 10, duration_ms: 900 })).toBeNull();
    expect(measuredGain({ score: 10000, duration_ms: 900 }, { score: 10300, duration_ms: 900 })).toBeCloseTo(1.03, 10);
    expect(clockLine(en, 4700, false)).toBe('4.70 GHz · Default mode');
    expect(clockLine(en, 3050, true)).toBe('3.05 GHz · Aggressive mode');
  });
});

describe('BoostGauge', () => {
  it.each([
    [0, 62, { x: 119.85, y: 127.49 }],
    [0.5, 62, { x: 18, y: 80 }],
    [1, 62, { x: 119.85, y: 32.51 }],
  ])('position %d at radius %d lies at %j', (v, r, point) => expect(dialPoint(dialAngle(v), r)).toEqual(point));

  it('sets the large-arc flag only past 180 degrees, and draws no value arc at 0.002 or less', async () => {
    expect(dialArc(0, 1, 62)).toBe('M 119.85 127.49 A 62 62 0 1 1 119.85 32.51');
    expect(dialArc(0, 0.69, 62)).toContain(' 0 0 1 ');
    expect(dialArc(0, 0.7, 62)).toContain(' 0 1 1 ');
    for (const [value, arcs] of [[0.002, 0], [0.5, 1]] as const) {
      const view = await render(createElement(BoostGauge, { value, engaged: false }));
      const arc = view.container.querySelectorAll('[data-value-arc]');
      expect(arc).toHaveLength(arcs);
      if (arcs === 1) expect(arc[0].getAttribute('d')).toMatch(/ 18 80$/);
      expect(view.container.querySelector('[data-needle]')).not.toBeNull();
      await view.unmount();
    }
  });
});

describe('TurboBoostPanel', () => {
  let view: Rendered | undefined;
  afterEach(async () => {
    await view?.unmount();
    view = undefined;
    vi.useRealTimers();
  });
  const text = (selector: string) => view!.container.querySelector(selector)?.textContent;
  const button = () => view!.container.querySelector<HTMLButtonElement>('button')!;

  it('measures before, only then applies, measures again and reports the gain', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'performance'] });
    let finishBefore!: () => void;
    const scores = [10000, 10300];
    const host = installScriptedHost({
      cpu_clock: { max_mhz: 4700 },
      system_stats: { cpu_usage: 150 },
      cpu_benchmark: () =>
        scores.length === 2
          ? new Promise((resolve) => {
              finishBefore = () => resolve({ score: scores.shift(), duration_ms: 900 });
            })
          : { score: scores.shift(), duration_ms: 900 },
      apply_tweak: null,
    });
    const pushToast = vi.fn();
    const onChanged = vi.fn(async () => undefined);
    view = await render(createElement(TurboBoostPanel, { s: en, applied: false, onChanged, pushToast }));
    await settle();
    expect(text('[data-boost-clock]')).toBe('4.70 GHz · Default mode');
    expect(text('[data-boost-load]')).toBe('100%');

    await act(async () => button().click());
    await settle();
    expect(button().disabled).toBe(true);
    expect(text('[data-boost-readout]')).toBe('Measuring before');
    expect(host.calls.filter((call) => call.command === 'apply_tweak')).toHaveLength(0);
    finishBefore();
    await settle();
    await settle();
    await act(async () => vi.advanceTimersByTime(320));
    await settle();
    expect(text('[data-boost-load]')).toBe('30%');
    expect(text('[data-boost-readout]')).toBe('Reading the power plan');
    for (let i = 0; i < 4; i += 1) {
      await act(async () => vi.advanceTimersByTime(400));
      await settle();
    }
    const order = host.calls.map((call) => call.command).filter((command) => command !== 'system_stats' && command !== 'cpu_clock');
    expect(order).toEqual(['cpu_benchmark', 'apply_tweak', 'cpu_benchmark']);
    expect(host.calls.find((call) => call.command === 'apply_tweak')!.args).toEqual({ id: 'turbo_boost' });
    expect(host.calls.find((call) => call.command === 'cpu_benchmark')!.args).toEqual({ budgetMs: 900 });
    expect(pushToast.mock.calls).toEqual([['success', '"Turbo Boost" applied.']]);
    expect(onChanged).toHaveBeenCalledTimes(1);

    await view.rerender(createElement(TurboBoostPanel, { s: en, applied: true, onChanged, pushToast }));
    await settle();
    expect(text('[data-boost-readout]')).toBe('1.03x faster');
    expect(text('[data-boost-clock]')).toBe('4.70 GHz · Aggressive mode');
    expect(button().textContent).toBe('STOP');
    expect(host.calls.filter((call) => call.command === 'cpu_clock')).toHaveLength(1);
  });

  it.each([
    ['a failed apply', () => Promise.reject('this PC does not expose the CPU turbo boost setting'), 0],
    ['a successful apply', () => Promise.resolve(null), 1],
  ])('sends the apply at once when hidden while measuring before, and only reloads the list after %s', async (_, applyReply, reloads) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'performance'] });
    let finishBefore!: () => void;
    const host = installScriptedHost({
      cpu_clock: null,
      system_stats: { cpu_usage: 20 },
      cpu_benchmark: () =>
        new Promise((resolve) => {
          finishBefore = () => resolve({ score: 100, duration_ms: 900 });
        }),
      apply_tweak: applyReply,
    });
    const pushToast = vi.fn();
    const onChanged = vi.fn(async () => undefined);
    view = await render(createElement(TurboBoostPanel, { s: en, applied: false, onChanged, pushToast }));
    await settle();
    await act(async () => button().click());
    await settle();
    expect(text('[data-boost-readout]')).toBe('Measuring before');
    await view.unmount();
    view = undefined;
    const actions = () => host.calls.filter((call) => call.command === 'apply_tweak' || call.command === 'cpu_benchmark');
    expect(actions()).toEqual([
      { command: 'cpu_benchmark', args: { budgetMs: 900 } },
      { command: 'apply_tweak', args: { id: 'turbo_boost' } },
    ]);
    finishBefore();
    await settle();
    await act(async () => vi.advanceTimersByTime(5000));
    await settle();
    expect(actions()).toHaveLength(2);
    expect(pushToast).not.toHaveBeenCalled();
    expect(onChanged).toHaveBeenCalledTimes(reloads);
  });

  it('passes a failed switch\'s text on and returns to the load', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'performance'] });
    const declined = 'elevation was cancelled or failed: The operation was canceled by the user. (os error 1223)';
    installScriptedHost({
      cpu_clock: null,
      system_stats: { cpu_usage: 40 },
      cpu_benchmark: { score: 100, duration_ms: 900 },
      rollback_tweak: () => {
        throw declined;
      },
    });
    const pushToast = vi.fn();
    const onChanged = vi.fn(async () => undefined);
    view = await render(createElement(TurboBoostPanel, { s: en, applied: true, onChanged, pushToast }));
    await settle();
    expect(view.container.querySelector('[data-boost-clock]')).toBeNull();
    await act(async () => button().click());
    await settle();
    expect(text('[data-boost-readout]')).toBe('Restoring...');
    await act(async () => vi.advanceTimersByTime(700));
    await settle();
    expect(pushToast.mock.calls).toEqual([['error', declined]]);
    expect(onChanged).not.toHaveBeenCalled();
    expect(button().disabled).toBe(false);
    expect(text('[data-boost-load]')).toBe('40%');
    expect(text('[data-boost-readout]')).toBe('Boost ceiling unlocked');
  });
});
