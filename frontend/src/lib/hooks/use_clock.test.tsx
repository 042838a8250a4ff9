import { act, createElement } from 'react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { render } from '../test_support';
import { useClock } from './use_clock';

function Probe({ period }: { period: number }) {
  return <output>{useClock(period)}</output>;
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] });
  vi.setSystemTime(1_000_000);
});
afterEach(() => vi.useRealTimers());

it('takes the time at mount and on each period, restarts with a new period and stops on unmount', async () => {
  const view = await render(createElement(Probe, { period: 1000 }));
  const seen = () => Number(view.container.textContent);
  expect(seen()).toBe(1_000_000);
  await act(async () => vi.advanceTimersByTime(999));
  expect(seen()).toBe(1_000_000);
  await act(async () => vi.advanceTimersByTime(1));
  expect(seen()).toBe(1_001_000);

  await view.rerender(createElement(Probe, { period: 5000 }));
  await act(async () => vi.advanceTimersByTime(4999));
  expect(seen()).toBe(1_001_000);
  await act(async () => vi.advanceTimersByTime(1));
  expect(seen()).toBe(1_006_000);
  expect(vi.getTimerCount()).toBe(1);

  await view.unmount();
  expect(vi.getTimerCount()).toBe(0);
});
