import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, createElement } from 'react';
import { en } from '../i18n/en';
import { render, settle, installScriptedHost } from '../lib/test_support';
import { cleanRamOnce, ramAutoLabel, useRamAutoClean } from './ram_auto';
import type { RamAutoStatus } from './types';

describe('ramAutoLabel', () => {
  it.each([
    [0, 'Off'],
    [10, 'Every 10 min'],
    [30, 'Every 30 min'],
    [60, 'Every 1 h'],
    [180, 'Every 3 h'],
    [1440, 'Every 24 h'],
  ])('labels %d minutes %s', (minutes, label) => {
    expect(ramAutoLabel(minutes, en)).toBe(label);
  });
});

describe('cleanRamOnce', () => {
  it('runs one clean at a time and frees the guard after a failure', async () => {
    let finish: (value: unknown) => void = () => undefined;
    const host = installScriptedHost({ clean_ram: () => new Promise((resolve) => (finish = resolve)) });
    const first = cleanRamOnce();
    await expect(cleanRamOnce()).resolves.toBeNull();
    finish({ freed_bytes: 5 });
    await expect(first).resolves.toEqual({ freed_bytes: 5 });

    host.answers.set('clean_ram', () => {
      throw 'system monitor state is unavailable';
    });
    await expect(cleanRamOnce()).rejects.toBe('system monitor state is unavailable');
    expect(host.calls.map((call) => call.command)).toEqual(['clean_ram', 'clean_ram']);
  });
});

describe('useRamAutoClean', () => {
  let status: RamAutoStatus | null = null;
  function Probe({ minutes }: { minutes: number }) {
    status = useRamAutoClean(minutes);
    return null;
  }

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] });
    vi.setSystemTime(new Date('2026-01-05T14:00:07'));
  });
  afterEach(() => vi.useRealTimers());

  async function advance(ms: number) {
    await act(async () => {
      vi.advanceTimersByTime(ms);
    });
    await settle();
  }

  it('cleans at the first check after one interval and counts the next from that check', async () => {
    const host = installScriptedHost({ clean_ram: { freed_bytes: 1024 } });
    const view = await render(createElement(Probe, { minutes: 10 }));
    expect(status?.next).toEqual(new Date('2026-01-05T14:10:07'));
    await advance(9 * 60_000 + 45_000);
    expect(host.calls).toHaveLength(0);
    await advance(15_000 * 2);
    expect(host.calls).toHaveLength(1);
    expect(status?.last?.freedBytes).toBe(1024);
    expect(status?.next).toEqual(new Date('2026-01-05T14:20:07'));
    await view.unmount();
  });

  it('keeps a failure as the last error, and a new interval forgets the outcome', async () => {
    installScriptedHost({
      clean_ram: () => {
        throw 'trim failed';
      },
    });
    const view = await render(createElement(Probe, { minutes: 10 }));
    await advance(10 * 60_000 + 15_000);
    expect(status?.lastError).toBe('trim failed');
    await view.rerender(createElement(Probe, { minutes: 60 }));
    expect(status).toMatchObject({ last: null, lastError: null });
    await view.rerender(createElement(Probe, { minutes: 0 }));
    expect(status).toBeNull();
    await view.unmount();
  });
});
