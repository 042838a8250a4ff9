import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { en } from '../../i18n/en';
import { render, type Rendered } from '../../lib/test_support';
import type { TweakDescriptor } from '../../shell/types';
import { presetTextsFor } from './presets';
import { SetupPresetsCard } from './SetupPresetsCard';

const texts = presetTextsFor('en');
let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

function tweak(id: string, applied = false): TweakDescriptor {
  return { id, name: id, description: '', category: 'ui', hive: 'HKCU', requires_admin: false, applied, changes: [] };
}

const study = ['disable_start_suggestions', 'disable_feedback_requests', 'hide_taskbar_widgets', 'disable_tailored_experiences'];
const work = ['show_file_extensions', 'disable_startup_delay', 'menu_show_delay', 'show_hidden_files'];

async function mount(tweaks: TweakDescriptor[], busy = false) {
  const onApply = vi.fn();
  view = await render(<SetupPresetsCard s={en} lang="en" tweaks={tweaks} busy={busy} onApply={onApply} />);
  return { root: view.container, onApply };
}

const presetButton = (root: HTMLElement, label: string) =>
  [...root.querySelectorAll<HTMLButtonElement>('.preset-button')].find((entry) => entry.textContent?.startsWith(label))!;
const applyButton = (root: HTMLElement) => root.querySelector<HTMLButtonElement>('.preset-footer button')!;

describe('SetupPresetsCard', () => {
  it('before the tweak list loads: no options, the missing and ready lines, a disabled 0', async () => {
    const { root } = await mount([]);
    expect(root.querySelectorAll('.preset-option')).toHaveLength(0);
    expect(root.textContent).toContain(texts.missing);
    expect(root.textContent).toContain(texts.ready);
    expect(applyButton(root).textContent).toBe('Apply selected (0)');
    expect(applyButton(root).disabled).toBe(true);
  });

  it('keeps each preset\'s ticks when switching, and shows the empty line for no selection', async () => {
    const { root, onApply } = await mount([...study, ...work].map((id) => tweak(id)));
    await act(async () => presetButton(root, texts.study).click());
    const boxes = () => [...root.querySelectorAll<HTMLInputElement>('.preset-option input')];
    for (const box of boxes().filter((entry) => entry.checked)) await act(async () => box.click());
    expect(root.textContent).toContain(texts.empty);
    expect(applyButton(root).disabled).toBe(true);
    await act(async () => boxes()[3].click());

    await act(async () => presetButton(root, texts.work).click());
    expect(applyButton(root).textContent).toBe('Apply selected (3)');
    await act(async () => presetButton(root, texts.study).click());
    expect(boxes().map((box) => box.checked)).toEqual([false, false, false, true]);
    await act(async () => applyButton(root).click());
    expect(onApply).toHaveBeenCalledWith({ format: 1, name: 'Study', created_at: '', tweaks: ['disable_tailored_experiences'] });
  });

  it('disables every control while busy', async () => {
    const { root } = await mount(work.map((id) => tweak(id)), true);
    expect([...root.querySelectorAll<HTMLButtonElement>('.preset-button')].every((entry) => entry.disabled)).toBe(true);
    expect(root.querySelector('fieldset')!.disabled).toBe(true);
    expect(applyButton(root).textContent).toBe(texts.applying);
    expect(applyButton(root).disabled).toBe(true);
  });
});
