import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { BaselineRun, HealthComparison, HealthReport, HealthReportResponse, HealthSnapshot } from '../../api/health';
import { setTransportForTesting } from '../../host';
import { en } from '../../i18n/en';
import { installScriptedHost, render, type Rendered, type ScriptedHost } from '../../lib/test_support';
import { HealthPanel } from './HealthPanel';
import { healthPanelTexts } from './health_texts';

const CATEGORIES = ['performance', 'gaming', 'responsiveness', 'memory', 'storage', 'startup', 'maintenance', 'privacy', 'security'];

/** A report of nine categories, each one factor earning its score of 100. */
function report(scores: readonly number[] = [60, 70, 80, 90, 50, 100, 40, 30, 75], ids = CATEGORIES): HealthReport {
  const categories = ids.map((id, i) => ({
    id,
    score: scores[i],
    factors: [{ id: `${id}_f`, label: `${id} factor`, earned: scores[i], max: 100, evidence: `${scores[i]} points` }],
  }));
  const sum = categories.reduce((total, c) => total + c.score, 0);
  return { overall: Math.floor((sum + 4) / 9), categories };
}

function response(r: HealthReport, comparison: HealthComparison | null = null, ts = 1_760_000_000): HealthReportResponse {
  return { report: r, ts, comparison };
}

function comparison(delta: number, changes: [string, number][] = [], extra: Partial<HealthComparison> = {}): HealthComparison {
  return {
    previousTs: 1_750_000_000,
    previousOverall: 60,
    delta,
    categories: changes.map(([id, d]) => ({ id, before: 50, after: 50 + d, delta: d, overallContribution: d / 9, reasons: [] })),
    structuralChange: false,
    ...extra,
  };
}

const snapshot = (overall: number, ts = 1): HealthSnapshot => ({ ts, overall, categories: [] });
const run = (cpuScore: number, memoryTouchMs: number, diskWriteMs: number, diskRandomReadMs: number): BaselineRun => ({
  ts: 1,
  cpuScore,
  memoryTouchMs,
  diskWriteMs,
  diskRandomReadMs,
});

interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (error: unknown) => void;
}

function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

let view: Rendered | undefined;
let host: ScriptedHost;

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(async () => {
  await view?.unmount();
  view = undefined;
  setTransportForTesting(null);
  vi.useRealTimers();
});

const texts = healthPanelTexts(en.healthPanel);
const q = (selector: string) => view!.container.querySelector<HTMLElement>(selector);
const qa = (selector: string) => [...view!.container.querySelectorAll<HTMLElement>(selector)];
const text = () => view!.container.textContent ?? '';
const commands = () => host.calls.map((c) => c.command);
const stageStates = () => qa('.health-stages li').map((li) => li.dataset.state);
const gaugeLabel = () => q('.health-gauge')?.getAttribute('aria-label') ?? null;

function button(label: string): HTMLButtonElement {
  const found = qa('button').find((b) => b.textContent === label);
  if (!found) throw new Error(`no button "${label}"`);
  return found as HTMLButtonElement;
}

async function click(label: string) {
  await act(async () => button(label).click());
}

async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

async function mount(answers: Record<string, unknown>) {
  host = installScriptedHost({ list_baselines: [], list_health_history: [], ...answers });
  view = await render(<HealthPanel {...texts} />);
}

/** Mounts and completes one computation answered by `first`. */
async function mountWithReport(first: HealthReportResponse, answers: Record<string, unknown> = {}) {
  await mount({ health_report: first, ...answers });
  await click('Compute health score');
  await advance(1900);
}

describe('computing the score', () => {
  it('calls nothing until asked, then holds the loading view for 1900 ms through four stages', async () => {
    const reply = deferred<HealthReportResponse>();
    await mount({ health_report: () => reply.promise });
    expect(host.calls).toEqual([]);
    expect(text()).toContain(texts.idleHint);

    await click('Compute health score');
    // The report and the baselines are asked together; the history only once the report is stored.
    expect(commands()).toEqual(['health_report', 'list_baselines']);
    expect(q('.health-panel')?.getAttribute('aria-busy')).toBe('true');
    expect(stageStates()).toEqual(['active', 'pending', 'pending', 'pending']);

    await advance(300);
    reply.resolve(response(report()));
    const timeline: [number, string[]][] = [
      [419, ['active', 'pending', 'pending', 'pending']],
      [420, ['done', 'active', 'pending', 'pending']],
      [840, ['done', 'done', 'active', 'pending']],
      [1259, ['done', 'done', 'active', 'pending']],
      [1260, ['done', 'done', 'done', 'active']],
      [1899, ['done', 'done', 'done', 'active']],
    ];
    let now = 300;
    for (const [at, states] of timeline) {
      await advance(at - now);
      now = at;
      expect(stageStates(), `at ${at} ms`).toEqual(states);
      expect(gaugeLabel()).toBeNull();
    }
    expect(commands()).not.toContain('list_health_history');

    await advance(1);
    expect(gaugeLabel()).toBe('66 / 100');
    expect(q('.health-panel')?.getAttribute('aria-busy')).toBe('false');
    expect(commands()).toEqual(['health_report', 'list_baselines', 'list_health_history']);
    expect(qa('.health-category-name').map((n) => n.textContent)).toEqual(CATEGORIES.map((id) => texts.categoryLabels[id]));
  });

  it('shows a slow reply the moment it arrives, "Scoring" active until then', async () => {
    const reply = deferred<HealthReportResponse>();
    await mount({ health_report: () => reply.promise });
    await click('Compute health score');
    await advance(4999);
    expect(stageStates()).toEqual(['done', 'done', 'done', 'active']);
    await act(async () => reply.resolve(response(report())));
    expect(gaugeLabel()).toBe('66 / 100');
  });

  it.each<[string, unknown, string]>([
    ['its text', 'profile state is poisoned', 'profile state is poisoned'],
    ['no text for an object', { code: 7 }, 'Health report failed.'],
    ['no text for an Error', new Error('boom'), 'Health report failed.'],
    ['no text for an empty text', '', 'Health report failed.'],
  ])('a failed first computation returns at once to the start view with %s', async (_, failure, shownText) => {
    await mount({
      health_report: async () => {
        await new Promise((resolve) => setTimeout(resolve, 100));
        throw failure;
      },
    });
    await click('Compute health score');
    await advance(100);
    expect(q('.health-error')?.textContent).toBe(shownText);
    expect(button('Compute health score')).toBeTruthy();
    expect(q('.health-stages')).toBeNull();
    expect(commands()).not.toContain('list_health_history');

    // The next computation clears the text as it starts, and steps at its own pace.
    host.answers.set('health_report', () => new Promise(() => undefined));
    await click('Compute health score');
    expect(q('.health-error')).toBeNull();
    await advance(419);
    expect(stageStates()).toEqual(['active', 'pending', 'pending', 'pending']);
  });

  it('keeps the previous report, change and trend under the text of a failed Recompute', async () => {
    await mountWithReport(response(report(), comparison(4, [['gaming', 4]])), {
      list_health_history: [snapshot(62), snapshot(66)],
      list_baselines: [run(1000, 80, 200, 30)],
    });
    expect(qa('.health-trend polyline')).toHaveLength(1);
    host.answers.set('health_report', () => Promise.reject('history: disk full'));
    host.answers.set('list_baselines', () => Promise.reject('could not resolve the app data folder: gone'));
    await click('Recompute');
    await advance(0);

    expect(q('.health-error')?.textContent).toBe('history: disk full');
    expect(gaugeLabel()).toBe('66 / 100');
    expect(q('.health-change-pill')?.textContent).toBe('+4 since your last check');
    expect(qa('.health-trend polyline')).toHaveLength(1);
    expect(q('[data-metric="cpuScore"] .health-baseline-value')?.textContent).toBe('1000');
    expect(button('Recompute')).toBeTruthy();
  });

  it('keeps the previous trend and runs when their lists fail after a good report', async () => {
    await mountWithReport(response(report()), { list_health_history: [snapshot(62), snapshot(66)], list_baselines: [run(1000, 80, 200, 30)] });
    host.answers.set('health_report', response(report([100, 100, 100, 100, 100, 100, 100, 100, 100]), comparison(34)));
    host.answers.set('list_health_history', () => Promise.reject('unreadable'));
    host.answers.set('list_baselines', () => Promise.reject('unreadable'));
    await click('Recompute');
    await advance(1900);
    expect(gaugeLabel()).toBe('100 / 100');
    expect(qa('.health-trend polyline')).toHaveLength(1);
    expect(q('[data-metric="cpuScore"] .health-baseline-value')?.textContent).toBe('1000');
  });

  it('drops the history of a report that a newer one replaced', async () => {
    const late = deferred<HealthSnapshot[]>();
    await mountWithReport(response(report()), { list_health_history: () => late.promise });
    host.answers.set('list_health_history', [snapshot(40), snapshot(50), snapshot(66)]);
    await click('Recompute');
    await advance(1900);
    await act(async () => late.resolve([snapshot(90), snapshot(66)]));
    expect(q('.health-trend polyline')?.getAttribute('points')?.split(' ')).toHaveLength(3);
  });

  it('refuses a second start while one runs, and drops a reply that arrives after the panel left', async () => {
    const reply = deferred<HealthReportResponse>();
    await mount({ health_report: () => reply.promise });
    await act(async () => {
      const start = button('Compute health score');
      start.click();
      start.click();
    });
    expect(commands().filter((c) => c === 'health_report')).toHaveLength(1);
    await view!.unmount();
    view = undefined;
    reply.resolve(response(report()));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(3000);
    });
    expect(commands()).not.toContain('list_health_history');
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('the category cards', () => {
  it('open one at a time, close on their own button and on a new computation', async () => {
    await mountWithReport(response(report()));
    const toggle = (id: string) => q(`[data-category="${id}"] .health-more`)!;
    const open = () => qa('.health-category[data-open="true"]').map((c) => c.dataset.category);

    await act(async () => toggle('gaming').click());
    expect(open()).toEqual(['gaming']);
    expect(toggle('gaming').textContent).toBe('Show less');
    expect(toggle('gaming').getAttribute('aria-expanded')).toBe('true');
    await act(async () => toggle('memory').click());
    expect(open()).toEqual(['memory']);
    await act(async () => toggle('memory').click());
    expect(open()).toEqual([]);

    await act(async () => toggle('storage').click());
    await click('Recompute');
    await advance(1900);
    expect(open()).toEqual([]);
  });

  it('bar every factor by its share, with the evidence and an unknown category id as text', async () => {
    const r = report();
    r.categories[0].factors = [
      { id: 'a', label: 'Full', earned: 30, max: 30, evidence: 'High performance' },
      { id: 'b', label: 'Part', earned: 15, max: 20, evidence: 'uptime 8.0 days — a restart refreshes memory and updates' },
      { id: 'c', label: 'Empty', earned: 0, max: 15, evidence: 'not applied' },
      { id: 'd', label: '<b>Zero</b>', earned: 0, max: 0, evidence: '<img src=x>' },
    ];
    r.categories[8].id = 'future_category';
    await mountWithReport(response(r));
    await act(async () => q('[data-category="performance"] .health-more')!.click());

    const rows = qa('[data-category="performance"] .health-factor').map((row) => [
      row.querySelector('.health-factor-text')?.textContent,
      row.querySelector<HTMLElement>('.health-factor-fill')?.style.width,
      row.dataset.tone,
      row.querySelector('.health-factor-points')?.textContent,
    ]);
    expect(rows).toEqual([
      ['Full · High performance', '100%', 'full', '30/30'],
      ['Part · uptime 8.0 days — a restart refreshes memory and updates', '75%', 'partial', '15/20'],
      ['Empty · not applied', '4%', 'none', '0/15'],
      ['<b>Zero</b> · <img src=x>', '4%', 'none', '0/0'],
    ]);
    expect(q('.health-factors b, .health-factors img')).toBeNull();
    expect(q('[data-category="future_category"] .health-category-name')?.textContent).toBe('future_category');
    expect(q('[data-category="gaming"] .health-badge')?.textContent).toBe('GOOD');
    expect(q('[data-category="gaming"] .health-badge')?.dataset.band).toBe('amber');
  });
});

describe('the change since the last check', () => {
  it.each<[string, HealthComparison | null, HealthSnapshot[], string | null, string | null, boolean]>([
    ['a first measurement', null, [snapshot(66)], texts.change.firstRun, null, false],
    ['no change', comparison(0), [snapshot(66), snapshot(66)], texts.change.noChange, null, false],
    ['changes that cancel out', comparison(0, [['gaming', 9], ['memory', -9]]), [snapshot(66), snapshot(66)], texts.change.noChange, null, true],
    ['a fall', comparison(-3, [['memory', -27]]), [snapshot(69), snapshot(66)], null, '-3 since your last check', true],
    ['a rise', comparison(4, [['memory', 36]]), [snapshot(62), snapshot(66)], null, '+4 since your last check', true],
  ])('%s', async (_, change, history, note, pill, listed) => {
    await mountWithReport(response(report(), change), { list_health_history: history });
    expect(q('.health-change-note:not(.health-change-previous)')?.textContent ?? null).toBe(note);
    expect(q('.health-change-pill')?.textContent ?? null).toBe(pill);
    if (pill) expect(q('.health-change-pill')?.dataset.tone).toBe(pill.startsWith('+') ? 'up' : 'down');
    expect(q('.health-change-previous') !== null).toBe(change !== null);
    if (change) expect(q('.health-change-previous')?.textContent).toBe(`${new Date(change.previousTs * 1000).toLocaleString()} · 60`);
    expect(q('.health-why') !== null).toBe(listed);
    expect(qa('.health-trend').length).toBe(history.length > 1 ? 1 : 0);
  });

  it('lists every moved category with its reasons and contribution, chips for the first three', async () => {
    const change = comparison(-1, [['security', -5], ['performance', 3], ['gaming', 2], ['memory', 1], ['storage', -1]], {
      structuralChange: true,
    });
    change.categories[1].reasons = [
      { id: 'performance_f', delta: 15, evidenceBefore: 'not applied', evidenceAfter: 'applied' },
      { id: 'gone_factor', delta: -12, evidenceBefore: 'a', evidenceAfter: 'b' },
    ];
    await mountWithReport(response(report(), change));
    const head = q('.health-why-head')!;
    expect(qa('.health-chip').map((c) => [c.textContent, c.dataset.tone])).toEqual([
      ['-5 Security', 'down'],
      ['+3 Performance', 'up'],
      ['+2 Gaming', 'up'],
    ]);
    expect(head.getAttribute('aria-expanded')).toBe('false');
    expect(qa('.health-why-item')).toHaveLength(0);
    expect(q('.health-structural')).toBeNull();

    await act(async () => head.click());
    expect(head.getAttribute('aria-expanded')).toBe('true');
    expect(q('.health-why-more')?.textContent).toBe('Show less');
    expect(q('.health-structural')?.textContent).toBe(texts.change.structural);
    const items = qa('.health-why-item');
    expect(items.map((i) => i.querySelector('.health-why-line')?.textContent)).toEqual([
      'Security50 → 45-5',
      'Performance50 → 53+3',
      'Gaming50 → 52+2',
      'Memory50 → 51+1',
      'Storage50 → 49-1',
    ]);
    expect(items.map((i) => i.querySelector('.health-why-contribution')?.textContent)).toEqual([
      'Contribution to the overall score: -0.6',
      'Contribution to the overall score: +0.3',
      'Contribution to the overall score: +0.2',
      'Contribution to the overall score: +0.1',
      'Contribution to the overall score: -0.1',
    ]);
    expect(items[1].querySelectorAll('.health-why-reason')).toHaveLength(2);
    expect(qa('.health-why-reason').map((r) => r.textContent)).toEqual([
      'performance factor·not applied→applied',
      'gone_factor·a→b',
    ]);
    expect(items.every((i) => i.querySelector('svg.health-why-icon') !== null)).toBe(true);

    // A new computation closes the list again.
    await click('Recompute');
    await advance(1900);
    expect(q('.health-why-head')?.getAttribute('aria-expanded')).toBe('false');
  });
});

describe('the baseline block', () => {
  const value = (field: string) => q(`[data-metric="${field}"] .health-baseline-value`)?.textContent;
  const change = (field: string) => {
    const cell = q(`[data-metric="${field}"] .health-baseline-change`)!;
    return [cell.textContent, cell.dataset.good ?? null];
  };

  it('runs one measurement at a time and shows the list that follows it, never its own reply', async () => {
    const measured = deferred<BaselineRun>();
    await mountWithReport(response(report()), { run_baseline: () => measured.promise });
    expect(text()).toContain(texts.baseline.empty);

    await act(async () => {
      button('Run baseline').click();
      button('Run baseline').click();
    });
    const running = button('Measuring (~5 s)...');
    expect(running.disabled).toBe(true);
    expect(text()).not.toContain(texts.baseline.empty);
    expect(commands().filter((c) => c === 'run_baseline')).toHaveLength(1);

    host.answers.set('list_baselines', [run(1000, 80, 200, 30)]);
    await act(async () => measured.resolve(run(1, 1, 1, 1)));
    expect(button('Run baseline').disabled).toBe(false);
    expect(['cpuScore', 'memoryTouchMs', 'diskWriteMs', 'diskRandomReadMs'].map(value)).toEqual(['1000', '80 ms', '200 ms', '30 ms']);
    expect(qa('.health-baseline-change').map((c) => c.textContent)).toEqual(['', '', '', '']);
    expect(qa('.health-baseline-table th').map((c) => c.textContent)).toEqual(['CPU', 'Memory touch', 'Disk write', 'Disk random read']);
  });

  it('compares the newest run with the one before it', async () => {
    const runs = [run(900, 10, 10, 10), run(1000, 80, 200, 0), run(1100, 60, 250, 40)];
    await mountWithReport(response(report()), { list_baselines: runs });
    expect(value('cpuScore')).toBe('1100');
    expect(change('cpuScore')).toEqual(['+10%', 'true']);
    expect(change('memoryTouchMs')).toEqual(['-25%', 'true']);
    expect(change('diskWriteMs')).toEqual(['+25%', 'false']);
    expect(change('diskRandomReadMs')).toEqual(['', null]);
  });

  it('keeps the button and the runs as they were when a run or its list fails', async () => {
    await mountWithReport(response(report()), { list_baselines: [run(1000, 80, 200, 30)], run_baseline: () => Promise.reject('failed to fill whole buffer') });
    await click('Run baseline');
    expect(button('Run baseline').disabled).toBe(false);
    expect(commands().filter((c) => c === 'list_baselines')).toHaveLength(1);

    host.answers.set('run_baseline', run(2000, 1, 1, 1));
    host.answers.set('list_baselines', () => Promise.reject('could not resolve the app data folder: gone'));
    await click('Run baseline');
    expect(button('Run baseline').disabled).toBe(false);
    expect(value('cpuScore')).toBe('1000');
    expect(q('.health-error')).toBeNull();
  });

  it('shows only its header before any list has answered', async () => {
    await mountWithReport(response(report()), { list_baselines: () => new Promise(() => undefined) });
    expect(q('.health-baseline h3')?.textContent).toBe('Baseline');
    expect(q('.health-baseline-table')).toBeNull();
    expect(text()).not.toContain(texts.baseline.empty);
  });
});

describe('the gauge', () => {
  it('counts up once over 1100 ms and then asks for no more frames', async () => {
    await mount({ health_report: response(report([80, 80, 80, 80, 80, 80, 80, 80, 80])) });
    await click('Compute health score');
    await advance(1900);
    const shown = () => q('.health-gauge-value')?.textContent;
    const lit = () => qa('.health-gauge line[data-lit="true"]').length;
    await advance(550);
    expect(Number(shown())).toBeGreaterThanOrEqual(68);
    expect(Number(shown())).toBeLessThanOrEqual(72);
    await advance(600);
    expect(shown()).toBe('80');
    expect(lit()).toBe(32);
    expect(q('.health-gauge-value')?.dataset.band).toBe('amber');
    expect(q('.health-gauge-verdict')?.textContent).toBe('GOOD');
    expect(vi.getTimerCount()).toBe(0);
  });
});
