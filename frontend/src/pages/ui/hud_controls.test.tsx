import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { setTransportForTesting } from '../../host';
import { en } from '../../i18n/en';
import { installScriptedHost, render, settle, type Rendered } from '../../lib/test_support';
import type { ToastKind } from '../../shell/types';
import { HudControlsPanel } from './HudControlsPanel';

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  setTransportForTesting(null);
});

async function show(answers: Record<string, unknown>) {
  const host = installScriptedHost(answers);
  const toasts: [ToastKind, string][] = [];
  view = await render(<HudControlsPanel s={en} pushToast={(kind, message) => toasts.push([kind, message])} />);
  await settle();
  return { host, toasts };
}

const notes = () => [...view!.container.querySelectorAll('.hud-controls-note')].map((node) => node.textContent);
const buttons = () => [...view!.container.querySelectorAll('button')].map((node) => node.textContent);
const click = (label: string) =>
  act(async () => {
    [...view!.container.querySelectorAll('button')].find((node) => node.textContent === label)!.click();
  });

describe('HudControlsPanel', () => {
  it.each([
    ['while fps_status is unanswered', () => new Promise(() => undefined)],
    ['when fps_status fails', () => Promise.reject('no state')],
    ['when the program is not elevated', { running: false, elevated: false }],
  ])('shows the administrator note and no frame-counter button %s', async (_case, status) => {
    const { toasts } = await show({ fps_status: status });
    expect(notes()).toEqual([en.hud.fpsNeedsAdmin]);
    expect(buttons()).toEqual([]);
    expect(toasts).toEqual([]);
  });

  it('shows a capture the back end already holds, without a button when not elevated', async () => {
    await show({ fps_status: { running: true, elevated: false } });
    expect(notes()).toEqual([en.hud.fpsNeedsAdmin, en.hud.fpsRunning]);
    expect(buttons()).toEqual([]);
  });

  it('starts and stops the frame counter, its label following each success', async () => {
    const { host } = await show({ fps_status: { running: false, elevated: true }, start_fps_capture: null, stop_fps_capture: null });
    expect(notes()).toEqual([]);
    await click('Measure FPS');
    await settle();
    expect(buttons()).toEqual(['Stop measuring']);
    expect(notes()).toEqual([en.hud.fpsRunning]);
    await click('Stop measuring');
    await settle();
    expect(buttons()).toEqual(['Measure FPS']);
    expect(host.calls.map((entry) => entry.command)).toEqual(['fps_status', 'start_fps_capture', 'stop_fps_capture']);
  });

  it('toasts a failed start with its text and keeps the label', async () => {
    const text = 'Windows refused to enable the Direct3D 9 provider (error 87).';
    const { toasts } = await show({
      fps_status: { running: false, elevated: true },
      start_fps_capture: () => Promise.reject(text),
    });
    await click('Measure FPS');
    await settle();
    expect(toasts).toEqual([['error', text]]);
    expect(buttons()).toEqual(['Measure FPS']);
    expect(notes()).toEqual([]);
  });

  it('ignores a second click while the first call runs, without a sign', async () => {
    let finish: (value: null) => void = () => undefined;
    const { host, toasts } = await show({
      fps_status: { running: false, elevated: true },
      start_fps_capture: () => new Promise((resolve) => (finish = resolve)),
    });
    await click('Measure FPS');
    await click('Measure FPS');
    expect(host.calls.filter((entry) => entry.command === 'start_fps_capture')).toHaveLength(1);
    expect(view!.container.querySelector('button')!.disabled).toBe(false);
    await act(async () => finish(null));
    await settle();
    expect(buttons()).toEqual(['Stop measuring']);
    expect(toasts).toEqual([]);
  });
});
