import { act, createElement } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { en } from '../../i18n/en';
import { formatShortTime } from '../../lib/time';
import { render, settle, installScriptedHost, type Rendered } from '../../lib/test_support';
import type { RamAutoStatus, Sample } from '../../shell/types';
import { autoStatusLines, ramFigures, ramTraceArea, ramTracePoints } from './ram_card';
import { RamCleanerCard, type RamCleanerCardProps } from './RamCleanerCard';

const MIB = 1024 * 1024;
const GIB = 1024 * MIB;

const sample = (ramUsed: number, ramTotal = 16 * GIB): Sample => ({ cpu: 5, ramUsed, ramTotal });

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

describe('the memory figures and trace', () => {
  it.each([
    ['no sample', [], { used: '—', total: '—', percent: '0%' }],
    ['one sample', [sample(4 * GIB)], { used: '4.00 GB', total: '16.00 GB', percent: '25%' }],
    ['the newest of two', [sample(4 * GIB), sample(10 * GIB)], { used: '10.00 GB', total: '16.00 GB', percent: '63%' }],
    ['no total', [sample(4 * GIB, 0)], { used: '4.00 GB', total: '0 MB', percent: '0%' }],
  ])('%s', (_name, samples, figures) => {
    expect(ramFigures(samples)).toEqual(figures);
  });

  it('draws nothing below two samples, and counts a sample without a total as 0 %', () => {
    expect(ramTracePoints([])).toBe('');
    expect(ramTracePoints([sample(GIB)])).toBe('');
    expect(ramTracePoints([sample(8 * GIB), sample(8 * GIB, 0)])).toBe('548.1,24.0 560.0,46.0');
  });

  it('starts 48 samples at the left edge and closes the area along the bottom', () => {
    const points = ramTracePoints(Array.from({ length: 48 }, () => sample(16 * GIB)));
    expect(points.startsWith('0.0,2.0 ')).toBe(true);
    expect(points.endsWith(' 560.0,2.0')).toBe(true);
    expect(ramTraceArea('536.2,46.0 560.0,2.0')).toBe('536.2,46.0 560.0,2.0 560,48 536.2,48');
    expect(ramTraceArea('')).toBe('');
  });
});

describe('the automatic status lines', () => {
  const next = new Date('2026-01-05T14:10:07');
  const at = new Date('2026-01-05T14:00:30').getTime();
  it.each<[string, RamAutoStatus, number, ReturnType<typeof autoStatusLines>]>([
    ['nothing run yet', { next, last: null, lastError: null }, next.getTime() - 1, {
      next: `Next cleanup at ${formatShortTime(next)}`, last: null, noneYet: 'No automatic cleanup has run yet.', failed: null,
    }],
    ['due at the clock', { next, last: null, lastError: null }, next.getTime(), {
      next: 'Cleanup due now...', last: null, noneYet: 'No automatic cleanup has run yet.', failed: null,
    }],
    ['a clean that freed nothing', { next, last: { at, freedBytes: 0 }, lastError: null }, at, {
      next: `Next cleanup at ${formatShortTime(next)}`, last: `Last at ${formatShortTime(new Date(at))}: 0 MB freed`,
      noneYet: null, failed: null,
    }],
    ['a failure after a success', { next, last: { at, freedBytes: 512 * MIB }, lastError: 'trim failed' }, at, {
      next: `Next cleanup at ${formatShortTime(next)}`, last: `Last at ${formatShortTime(new Date(at))}: 512.0 MB freed`,
      noneYet: null, failed: 'The last attempt failed: trim failed',
    }],
    ['a failure alone', { next, last: null, lastError: 'trim failed' }, at, {
      next: `Next cleanup at ${formatShortTime(next)}`, last: null, noneYet: null, failed: 'The last attempt failed: trim failed',
    }],
  ])('%s', (_name, auto, clock, lines) => {
    expect(autoStatusLines(en, auto, clock)).toEqual(lines);
  });
});

describe('RamCleanerCard', () => {
  let view: Rendered | undefined;
  const toasts: [string, string][] = [];
  const changes: number[] = [];
  const props = (extra: Partial<RamCleanerCardProps> = {}): RamCleanerCardProps => ({
    s: en,
    samples: [sample(4 * GIB)],
    autoMinutes: 0,
    onChangeAuto: (minutes) => changes.push(minutes),
    auto: null,
    pushToast: (kind, message) => toasts.push([kind, message]),
    ...extra,
  });
  const card = (extra?: Partial<RamCleanerCardProps>) => createElement(RamCleanerCard, props(extra));
  const button = () => view!.container.querySelector<HTMLButtonElement>('.ram-card-head button')!;
  const outcome = () => view!.container.querySelector('[data-testid="ram-outcome"]')?.textContent ?? null;
  const press = async () => {
    await act(async () => button().click());
    await settle();
  };

  beforeEach(() => {
    toasts.length = 0;
    changes.length = 0;
  });
  afterEach(async () => {
    await view?.unmount();
    view = undefined;
  });

  it.each([
    [300 * MIB, 'Freed 300.0 MB', 'Freed 300.0 MB3.00 GB of 16.00 GB in use'],
    [0, 'Memory was already optimized', 'Memory was already optimized3.00 GB of 16.00 GB in use'],
  ])('reports a clean freeing %d bytes in a toast and the outcome line', async (freed, toast, line) => {
    const host = installScriptedHost({
      clean_ram: { freed_bytes: freed, trimmed_processes: 3, skipped_processes: 2, ram_used_before: 4 * GIB, ram_used_after: 3 * GIB, ram_total: 16 * GIB },
    });
    view = await render(card());
    await press();
    expect(host.calls).toEqual([{ command: 'clean_ram', args: {} }]);
    expect(toasts).toEqual([['success', toast]]);
    expect(outcome()).toBe(line);
  });

  it('disables the button while cleaning and keeps the last outcome after a failure', async () => {
    const held = deferred<unknown>();
    const host = installScriptedHost({ clean_ram: () => held.promise });
    view = await render(card());
    await press();
    expect(button().disabled).toBe(true);
    expect(button().textContent).toBe('Cleaning up...');
    held.resolve({ freed_bytes: MIB, ram_used_after: GIB, ram_total: 16 * GIB });
    await settle();
    expect(button().disabled).toBe(false);

    host.answers.set('clean_ram', () => {
      throw 'system monitor state is unavailable';
    });
    await press();
    expect(toasts).toEqual([['success', 'Freed 1.0 MB'], ['error', 'system monitor state is unavailable']]);
    expect(outcome()).toBe('Freed 1.0 MB1.00 GB of 16.00 GB in use');
    expect(button().disabled).toBe(false);
  });

  it('ends a press silently while another clean runs, and still toasts a clean that outlives the card', async () => {
    const held = deferred<unknown>();
    const host = installScriptedHost({ clean_ram: () => held.promise });
    view = await render(card());
    const other = await render(card());
    await press();
    // The second card's press meets the guard: no call, no toast, no outcome.
    await act(async () => other.container.querySelector<HTMLButtonElement>('.ram-card-head button')!.click());
    await settle();
    expect(host.calls).toHaveLength(1);
    expect(toasts).toEqual([]);
    expect(other.container.querySelector('[data-testid="ram-outcome"]')).toBeNull();
    await other.unmount();

    await view.unmount();
    view = undefined;
    held.resolve({ freed_bytes: 0, ram_used_after: GIB, ram_total: 16 * GIB });
    await settle();
    expect(toasts).toEqual([['success', 'Memory was already optimized']]);
  });

  it('presses the chosen interval and shows the hint and status only when they apply', async () => {
    installScriptedHost({});
    view = await render(card({ autoMinutes: 180 }));
    const choices = [...view.container.querySelectorAll<HTMLButtonElement>('.ram-auto-choice')];
    expect(choices.map((choice) => choice.textContent)).toEqual([
      'Off', 'Every 10 min', 'Every 30 min', 'Every 1 h', 'Every 3 h', 'Every 6 h', 'Every 12 h', 'Every 24 h',
    ]);
    expect(choices.filter((choice) => choice.getAttribute('aria-pressed') === 'true').map((c) => c.textContent)).toEqual(['Every 3 h']);
    await act(async () => choices[4].click());
    await act(async () => choices[1].click());
    expect(changes).toEqual([180, 10]);
    expect(view.container.textContent).toContain(en.ram.autoHint);
    expect(view.container.querySelector('[data-testid="ram-auto-status"]')).toBeNull();

    await view.rerender(card({ autoMinutes: 0 }));
    expect(view.container.textContent).not.toContain(en.ram.autoHint);
  });

  describe('with a virtual clock', () => {
    beforeEach(() => {
      vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] });
      vi.setSystemTime(new Date('2026-01-05T14:00:07'));
    });
    afterEach(() => vi.useRealTimers());

    it('turns the due time into the due text once its clock passes it', async () => {
      installScriptedHost({});
      const auto: RamAutoStatus = { next: new Date('2026-01-05T14:00:20'), last: null, lastError: null };
      view = await render(card({ autoMinutes: 10, auto }));
      const status = () => view!.container.querySelector('[data-testid="ram-auto-status"]')!.textContent;
      expect(status()).toBe(`Next cleanup at ${formatShortTime(auto.next)}No automatic cleanup has run yet.`);
      await act(async () => vi.advanceTimersByTime(14_999));
      expect(status()).toContain('Next cleanup at');
      await act(async () => vi.advanceTimersByTime(1));
      expect(status()).toBe('Cleanup due now...No automatic cleanup has run yet.');
    });
  });
});
