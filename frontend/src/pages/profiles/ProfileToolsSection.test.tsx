import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import type { TweakProfile } from '../../api/profiles';
import type { ProfileComparison } from '../../api/report';
import { en } from '../../i18n/en';
import { render, settle, installScriptedHost, type Answer, type Rendered } from '../../lib/test_support';
import { ProfileToolsSection } from './ProfileToolsSection';
import { comparisonTexts } from './tool_texts';

const t = comparisonTexts.en;
let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

const saved: TweakProfile[] = ['A', 'B', 'C'].map((name) => ({ format: 1, name, created_at: '1', tweaks: [] }));

function comparisonOf(left: string, right: string, unknown: [number, number] = [0, 0]): ProfileComparison {
  return {
    left_name: left,
    right_name: right,
    common: [],
    only_left: ['dark_mode'],
    only_right: ['not_in_catalogue'],
    unknown_left_count: unknown[0],
    unknown_right_count: unknown[1],
  };
}

async function mount(answers: Record<string, Answer>, profiles = saved) {
  const host = installScriptedHost(answers);
  view = await render(<ProfileToolsSection s={en} lang="en" profiles={profiles} tweaks={[]} />);
  return { host, root: view.container };
}

const byText = (root: HTMLElement, text: string) =>
  [...root.querySelectorAll('button')].find((entry) => entry.textContent === text)!;

async function choose(root: HTMLElement, index: number, value: string) {
  const select = root.querySelectorAll('select')[index];
  await act(async () => {
    select.value = value;
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });
}

describe('ProfileToolsSection', () => {
  it('disables the selectors and compare with fewer than two profiles, yet previews a report', async () => {
    const { host, root } = await mount({ preview_kavrin_report: '# Report' }, saved.slice(0, 1));
    expect(root.textContent).toContain(t.needTwo);
    expect([...root.querySelectorAll('select')].every((select) => select.disabled)).toBe(true);
    expect(byText(root, t.compareButton).disabled).toBe(true);
    expect(byText(root, t.exportMarkdown).disabled).toBe(true);
    await act(async () => byText(root, t.previewButton).click());
    await settle();
    expect(host.calls).toEqual([{ command: 'preview_kavrin_report', args: { comparison: null } }]);
    expect(root.querySelector('pre')?.textContent).toBe('# Report');
    expect(byText(root, t.exportMarkdown).disabled).toBe(false);
  });

  it('shows a comparison, includes it in the report, and drops it when a side changes', async () => {
    const { host, root } = await mount({
      compare_kavrin_profiles: (args: Record<string, unknown>) =>
        comparisonOf(String(args.leftName), String(args.rightName), [2, 0]),
      preview_kavrin_report: '# With comparison',
      save_kavrin_report: true,
    });
    await choose(root, 0, 'A');
    await choose(root, 1, 'A');
    expect(byText(root, t.compareButton).disabled).toBe(true);
    await choose(root, 1, 'B');
    await act(async () => byText(root, t.compareButton).click());
    await settle();
    const result = root.querySelector('[aria-live="polite"]')!;
    expect(result.textContent).toContain(`${t.inBoth} 0`);
    expect(result.textContent).toContain(t.emptyGroup);
    expect(result.textContent).toContain(en.tweaks.dark_mode.name);
    expect(result.textContent).toContain('not_in_catalogue');
    expect(result.textContent).toContain(`${t.unrecognized}: A 2, B 0.`);

    const include = root.querySelector<HTMLInputElement>('input[type="checkbox"]')!;
    await act(async () => include.click());
    await act(async () => byText(root, t.previewButton).click());
    await settle();
    await act(async () => byText(root, t.exportMarkdown).click());
    await settle();
    const wanted = { comparison: { left_name: 'A', right_name: 'B' } };
    expect(host.calls.slice(-2).map((call) => call.args)).toEqual([wanted, wanted]);
    expect(root.textContent).toContain(t.reportSaved);

    await choose(root, 1, 'C');
    expect(root.querySelector('[aria-live="polite"]')).toBeNull();
    expect(root.querySelector('input[type="checkbox"]')).toBeNull();
    expect(root.querySelector('pre')).toBeNull();
    expect(root.textContent).not.toContain(t.reportSaved);
  });

  it('drops a compare reply that arrives after the selection changed, but shows its error', async () => {
    let answer!: (value: ProfileComparison) => void;
    let refuse!: (reason: string) => void;
    const { root } = await mount({
      compare_kavrin_profiles: () =>
        new Promise((resolve, reject) => {
          answer = resolve;
          refuse = reject;
        }),
    });
    await choose(root, 0, 'A');
    await choose(root, 1, 'B');
    await act(async () => byText(root, t.compareButton).click());
    expect(byText(root, t.working).disabled).toBe(true);
    await choose(root, 1, 'C');
    answer(comparisonOf('A', 'B'));
    await settle();
    // Back to the old names: the stale reply must not have been kept either.
    await choose(root, 1, 'B');
    expect(root.querySelector('[aria-live="polite"]')).toBeNull();

    await act(async () => byText(root, t.compareButton).click());
    await choose(root, 1, 'C');
    refuse('A selected saved profile is unavailable. Refresh the profile list.');
    await settle();
    expect(root.querySelector('[role="alert"]')?.textContent).toBe(
      'A selected saved profile is unavailable. Refresh the profile list.',
    );
  });

  it('shows nothing when the report save dialog is cancelled', async () => {
    const { root } = await mount({ preview_kavrin_report: '# R', save_kavrin_report: false });
    await act(async () => byText(root, t.previewButton).click());
    await settle();
    await act(async () => byText(root, t.exportMarkdown).click());
    await settle();
    expect(root.querySelector('[role="status"], [role="alert"]')).toBeNull();
  });
});
