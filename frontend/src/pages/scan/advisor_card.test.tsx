import { afterEach, describe, expect, it, vi } from 'vitest';
import { setTransportForTesting } from '../../host';
import { en } from '../../i18n/en';
import { installScriptedHost, render, settle, type Answer, type Rendered } from '../../lib/test_support';
import type { TweakDescriptor } from '../../shell/types';
import { adviceById } from './advice';
import { pickAdvisedTweak } from './advisor';
import { AdvisorCard } from './AdvisorCard';
import { advised, tweak } from './scan_test_fixtures';

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  setTransportForTesting(null);
});

describe('pickAdvisedTweak', () => {
  const tweaks = [
    tweak('power_plan_performance'),
    tweak('disable_startup_delay'),
    tweak('disable_windows_search_service'),
    tweak('hardware_gpu_scheduling', { applied: true }),
    tweak('disable_transparency'),
  ];
  const relevant = new Set(['power_plan_performance', 'disable_startup_delay', 'disable_windows_search_service', 'hardware_gpu_scheduling']);

  it.each([
    ['a reason first, whatever the list order', [advised('power_plan_performance', 'recommended'), advised('disable_windows_search_service', 'recommended', 'hdd_index_cost')], 'disable_windows_search_service'],
    ['else the first recommended in list order', [advised('disable_startup_delay', 'recommended'), advised('power_plan_performance', 'recommended')], 'power_plan_performance'],
    ['an empty reason counts as none', [advised('power_plan_performance', 'recommended'), advised('disable_startup_delay', 'recommended', '')], 'power_plan_performance'],
    ['never an applied tweak', [advised('hardware_gpu_scheduling', 'recommended', 'x')], null],
    ['never one outside the relevant set', [advised('disable_transparency', 'recommended', 'weak_gpu')], null],
    ['never one advised otherwise', [advised('power_plan_performance', 'notrecommended', 'laptop_battery'), advised('disable_startup_delay', 'neutral')], null],
  ])('%s', (_, rows, chosen) => {
    expect(pickAdvisedTweak(tweaks, relevant, adviceById(rows))?.id ?? null).toBe(chosen);
  });
});

describe('AdvisorCard', () => {
  const ids = ['power_plan_performance', 'disable_windows_search_service'];
  async function show(answers: Record<string, Answer>, tweaks: TweakDescriptor[], busyId: string | null = null) {
    const host = installScriptedHost(answers);
    const onApply = vi.fn();
    view = await render(<AdvisorCard s={en} tweaks={tweaks} busyId={busyId} onApply={onApply} />);
    await settle();
    const card = view.container.querySelector('[data-testid="advisor-card"]')!;
    return { host, onApply, card };
  }

  it('asks for the advice on the relevant ids as received, once, and follows the shell list after', async () => {
    const tweaks = [tweak('power_plan_performance'), tweak('disable_windows_search_service', { requires_admin: true })];
    const answers = {
      scan_relevant_ids: ids,
      advise_tweaks: [advised('power_plan_performance', 'recommended'), advised('disable_windows_search_service', 'recommended', 'hdd_index_cost')],
    };
    const { host, onApply, card } = await show(answers, tweaks);
    expect(host.calls).toEqual([
      { command: 'scan_relevant_ids', args: {} },
      { command: 'advise_tweaks', args: { ids } },
    ]);
    expect(card.querySelector('.advisor-name')!.textContent).toBe(`${en.tweaks.disable_windows_search_service.name}Admin`);
    expect(card.querySelector('.advisor-why')!.textContent).toBe(en.scan.reasons.hdd_index_cost);
    expect(card.querySelector('.advisor-confidence')!.textContent).toBe('High confidence — based on this PC\'s hardware');
    card.querySelector<HTMLButtonElement>('.advisor-apply')!.click();
    expect(onApply).toHaveBeenCalledWith(tweaks[1]);

    // Applied now: the card moves on without asking again, and shows the description.
    const next = [tweaks[0], { ...tweaks[1], applied: true }];
    await view!.rerender(<AdvisorCard s={en} tweaks={next} busyId="power_plan_performance" onApply={onApply} />);
    const moved = view!.container.querySelector('[data-testid="advisor-card"]')!;
    expect(moved.getAttribute('data-tweak-id')).toBe('power_plan_performance');
    expect(moved.querySelector('.advisor-why')!.textContent).toBe(en.tweaks.power_plan_performance.description);
    expect(moved.querySelector('.advisor-confidence')!.textContent).toBe('Recommended for this machine type');
    expect(moved.querySelector<HTMLButtonElement>('.advisor-apply')!.disabled).toBe(true);
    expect(moved.querySelector('.advisor-apply')!.textContent).toBe('···');
    expect(host.calls).toHaveLength(2);
  });

  it.each([
    ['the relevant ids fail', { advise_tweaks: [advised('power_plan_performance', 'recommended')] }],
    ['the advice fails', { scan_relevant_ids: ids }],
    ['nothing is recommended', { scan_relevant_ids: ids, advise_tweaks: [advised('power_plan_performance', 'neutral')] }],
  ])('shows the empty text when %s', async (_, answers) => {
    const { card } = await show(answers, [tweak('power_plan_performance')]);
    expect(card.textContent).toBe(`${en.advisor.eyebrow}${en.advisor.empty}`);
  });

  it('an unknown reason still puts its tweak first, with the description and the standard confidence', async () => {
    const { card } = await show(
      {
        scan_relevant_ids: ids,
        advise_tweaks: [advised('power_plan_performance', 'recommended'), advised('disable_windows_search_service', 'recommended', 'hasOwnProperty')],
      },
      [tweak('power_plan_performance'), tweak('disable_windows_search_service')],
    );
    expect(card.getAttribute('data-tweak-id')).toBe('disable_windows_search_service');
    expect(card.querySelector('.advisor-why')!.textContent).toBe(en.tweaks.disable_windows_search_service.description);
    expect(card.querySelector('.advisor-confidence')!.textContent).toBe('Recommended for this machine type');
  });

  it('waits with a placeholder and drops replies that come after it left', async () => {
    let answer: (ids: string[]) => void = () => undefined;
    const host = installScriptedHost({ scan_relevant_ids: () => new Promise((resolve) => (answer = resolve)) });
    view = await render(<AdvisorCard s={en} tweaks={[]} busyId={null} onApply={() => undefined} />);
    expect(view.container.querySelector('[aria-busy="true"]')).not.toBeNull();
    await view.unmount();
    view = undefined;
    answer(ids);
    await settle();
    expect(host.calls.map((call) => call.command)).toEqual(['scan_relevant_ids']);
  });
});
