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
  const host = installScriptedHost({ hud_is_open: false, ...answers });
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
    expect(buttons()).toEqual(['Show']);
    expect(toasts).toEqual([]);
  });

  it('shows a capture the back end already holds, without a button when not elevated', async () => {
    await show({ fps_status: { running: true, elevated: false } });
    expect(notes()).toEqual([en.hud.fpsNeedsAdmin, en.hud.fpsRunning]);
    expect(buttons()).toEqual(['Show']);
  });

  it('starts and stops the frame counter, its label following each success', async () => {
    const { host } = await show({ fps_status: { running: false, elevated: true }, start_fps_capture: null, stop_fps_capture: null });
    expect(notes()).toEqual([]);
    await click('Measure FPS');
    await settle();
    expect(buttons()).toEqual(['Stop measuring', 'Show']);
    expect(notes()).toEqual([en.hud.fpsRunning]);
    await click('Stop measuring');
    await settle();
    expect(buttons()).toEqual(['Measure FPS', 'Show']);
    expect(host.calls.map((entry) => entry.command)).toEqual(['hud_is_open', 'fps_status', 'start_fps_capture', 'stop_fps_capture']);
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
    expect(buttons()).toEqual(['Measure FPS', 'Show']);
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
    expect(buttons()).toEqual(['Stop measuring', 'Show']);
    expect(toasts).toEqual([]);
  });
});

const hint = () => view!.container.querySelector('[data-testid="hud-overlay-hint"]')?.textContent ?? null;
const notElevated = { running: false, elevated: false };

describe('HudControlsPanel, the overlay half', () => {
  it.each([
    ['closed', { hud_is_open: false }, ['Show'], null],
    ['open and compact', { hud_is_open: true, hud_is_compact: true }, ['Normal', 'Lock', 'Hide'], en.hud.dragHint],
    ['open, its size unreadable', { hud_is_open: true, hud_is_compact: () => Promise.reject('x') }, ['Compact', 'Lock', 'Hide'], en.hud.dragHint],
    ['of unknown state', { hud_is_open: () => Promise.reject('x') }, ['Show'], null],
  ])('reads the overlay at first show: %s', async (_case, answers, labels, shownHint) => {
    const { host, toasts } = await show({ fps_status: notElevated, ...answers });
    expect(buttons()).toEqual(labels);
    expect(hint()).toBe(shownHint);
    expect(toasts).toEqual([]);
    if (!answers.hud_is_open || typeof answers.hud_is_open === 'function') {
      expect(host.calls.map((entry) => entry.command)).not.toContain('hud_is_compact');
    }
  });

  it('opens, reads compact back, locks, and after Hide and Show offers Lock again', async () => {
    let compact = true;
    const { host } = await show({
      fps_status: notElevated,
      open_hud_overlay: null,
      close_hud_overlay: null,
      hud_is_compact: () => compact,
      set_hud_click_through: null,
      set_hud_compact: (args: Record<string, unknown>) => {
        compact = args.compact as boolean;
        return null;
      },
    });
    await click('Show');
    await settle();
    expect(buttons()).toEqual(['Normal', 'Lock', 'Hide']);
    await click('Lock');
    await settle();
    expect(buttons()).toEqual(['Normal', 'Unlock', 'Hide']);
    expect(hint()).toBe(en.hud.lockedHint);
    await click('Normal');
    await settle();
    expect(buttons()).toEqual(['Compact', 'Unlock', 'Hide']);
    await click('Hide');
    await settle();
    expect(buttons()).toEqual(['Show']);
    await click('Show');
    await settle();
    expect(buttons()).toEqual(['Compact', 'Lock', 'Hide']);
    const sent = host.calls.filter((entry) => entry.command.startsWith('set_hud')).map((entry) => [entry.command, entry.args]);
    expect(sent).toEqual([
      ['set_hud_click_through', { enabled: true }],
      ['set_hud_compact', { compact: false }],
    ]);
  });

  it('keeps the overlay open when the read after Show fails, and toasts that failure', async () => {
    const { toasts } = await show({
      fps_status: notElevated,
      open_hud_overlay: null,
      hud_is_compact: () => Promise.reject('could not resolve the app data folder: gone'),
    });
    await click('Show');
    await settle();
    expect(buttons()).toEqual(['Compact', 'Lock', 'Hide']);
    expect(toasts).toEqual([['error', 'could not resolve the app data folder: gone']]);
  });

  it('toasts the failures of an overlay gone unnoticed, while Hide succeeds', async () => {
    const notOpen = () => Promise.reject('the overlay is not open');
    const { toasts } = await show({
      fps_status: notElevated,
      hud_is_open: true,
      hud_is_compact: false,
      set_hud_compact: notOpen,
      set_hud_click_through: notOpen,
      close_hud_overlay: null,
    });
    await click('Compact');
    await settle();
    await click('Lock');
    await settle();
    expect(buttons()).toEqual(['Compact', 'Lock', 'Hide']);
    expect(toasts).toEqual([
      ['error', 'the overlay is not open'],
      ['error', 'the overlay is not open'],
    ]);
    await click('Hide');
    await settle();
    expect(buttons()).toEqual(['Show']);
  });

  it('ignores a click on another button while a call runs', async () => {
    let finish: (value: null) => void = () => undefined;
    const { host } = await show({
      fps_status: notElevated,
      hud_is_open: true,
      hud_is_compact: false,
      set_hud_click_through: () => new Promise((resolve) => (finish = resolve)),
      set_hud_compact: null,
      close_hud_overlay: null,
    });
    await click('Lock');
    await click('Compact');
    await click('Hide');
    expect(host.calls.map((entry) => entry.command)).toEqual(['hud_is_open', 'fps_status', 'hud_is_compact', 'set_hud_click_through']);
    await act(async () => finish(null));
    await settle();
    expect(buttons()).toEqual(['Compact', 'Unlock', 'Hide']);
  });
});
