import { describe, expect, it } from 'vitest';
import type { SystemProfile } from '../../api/system';
import { en } from '../../i18n/en';
import { adviceById } from './advice';
import {
  adviceLineText,
  allSelectableSelected,
  completedStages,
  groupFindings,
  machineChips,
  recommendedIds,
  scanFindings,
  scanProgress,
  scanSelection,
  toggledSelection,
} from './scan_findings';
import { advised, target, tweak } from './scan_test_fixtures';

const lists = {
  tweaks: [
    tweak('power_plan_performance'),
    tweak('turbo_boost'),
    tweak('network_latency', { applied: true }),
    tweak('not_relevant'),
    tweak('disable_windows_search_service'),
    tweak('hardware_gpu_scheduling'),
    tweak('constructor'),
  ],
  cleanupTargets: [target('temp_cleanup'), target('winupdate_cache_cleanup')],
};
const relevant = new Set([
  'power_plan_performance',
  'turbo_boost',
  'network_latency',
  'disable_windows_search_service',
  'hardware_gpu_scheduling',
  'constructor',
]);

describe('the findings', () => {
  it('are the relevant unapplied tweaks but the boost panel, then every cleanup target, with dictionary texts', () => {
    const findings = scanFindings(en, lists, relevant);
    expect(findings.map((finding) => [finding.kind, finding.id])).toEqual([
      ['tweak', 'power_plan_performance'],
      ['tweak', 'disable_windows_search_service'],
      ['tweak', 'hardware_gpu_scheduling'],
      ['tweak', 'constructor'],
      ['cleanup', 'temp_cleanup'],
      ['cleanup', 'winupdate_cache_cleanup'],
    ]);
    expect(findings[0].name).toBe(en.tweaks.power_plan_performance.name);
    // An id the dictionary has no entry for keeps the back end's texts, even one named like a
    // property of every object.
    expect(findings[3]).toMatchObject({ name: 'constructor (back end)', description: 'What constructor does' });
    expect(findings[4]).toMatchObject({ name: 'Clean temporary files' });
  });

  it('group by verdict in a fixed order, count the recommended, and start with those checked', () => {
    const advice = adviceById([
      advised('hardware_gpu_scheduling', 'unsupported', 'needs_win10_2004'),
      advised('disable_windows_search_service', 'notrecommended', 'fast_disk_no_gain'),
      advised('power_plan_performance', 'recommended'),
      advised('turbo_boost', 'recommended'),
      advised('network_latency', 'recommended'),
    ]);
    const findings = scanFindings(en, lists, relevant);
    expect(groupFindings(findings, advice).map((group) => [group.key, group.findings.map((finding) => finding.id)])).toEqual([
      ['recommended', ['power_plan_performance']],
      ['optional', ['constructor', 'temp_cleanup', 'winupdate_cache_cleanup']],
      ['notrecommended', ['disable_windows_search_service', 'hardware_gpu_scheduling']],
    ]);
    expect(recommendedIds(findings, advice)).toEqual(['power_plan_performance']);
    // An applied tweak gets no check box; the boost panel's tweak gets one but is never shown.
    expect(scanSelection(lists, relevant, advice)).toEqual({
      power_plan_performance: true,
      turbo_boost: true,
      disable_windows_search_service: false,
      hardware_gpu_scheduling: false,
      constructor: false,
      temp_cleanup: false,
      winupdate_cache_cleanup: false,
    });
  });

  it('select all checks exactly the selectable findings, and deselects all once they all are', () => {
    const advice = adviceById([
      advised('power_plan_performance', 'recommended'),
      advised('disable_windows_search_service', 'notrecommended'),
      advised('hardware_gpu_scheduling', 'unsupported'),
    ]);
    const findings = scanFindings(en, lists, relevant);
    const start = { disable_windows_search_service: true };
    expect(allSelectableSelected(findings, advice, start)).toBe(false);
    const all = toggledSelection(findings, advice, start);
    expect(all).toEqual({
      power_plan_performance: true,
      disable_windows_search_service: false,
      hardware_gpu_scheduling: false,
      constructor: true,
      temp_cleanup: true,
      winupdate_cache_cleanup: true,
    });
    expect(allSelectableSelected(findings, advice, all)).toBe(true);
    expect(Object.values(toggledSelection(findings, advice, all)).some(Boolean)).toBe(false);

    // With nothing selectable the toggle deselects, whatever is checked.
    const against = scanFindings(en, { tweaks: lists.tweaks.slice(4, 6), cleanupTargets: [] }, relevant);
    expect(allSelectableSelected(against, advice, { hardware_gpu_scheduling: true })).toBe(true);
    expect(toggledSelection(against, advice, { hardware_gpu_scheduling: true })).toEqual({
      disable_windows_search_service: false,
      hardware_gpu_scheduling: false,
    });
  });
});

describe('the panel texts', () => {
  const profile = (more: Partial<SystemProfile>): SystemProfile => ({
    windows_version: 'Windows 11 23H2',
    windows_build: '22631.4037',
    cpu: 'Simulated CPU',
    cpu_physical_cores: 8,
    cpu_logical_cores: 16,
    gpu: 'Simulated GPU',
    ram_total_bytes: 17_179_869_184,
    system_disk: 'ssd',
    form_factor: 'desktop',
    power_plan_guid: null,
    power_plan: null,
    ...more,
  });

  it.each([
    [{}, ['Windows 11 23H2', 'Simulated CPU', 'Simulated GPU', '16 GB', 'SSD', 'Desktop']],
    [{ ram_total_bytes: 8_455_716_864, system_disk: 'nvme', form_factor: 'laptop' }, ['Windows 11 23H2', 'Simulated CPU', 'Simulated GPU', '8 GB', 'NVMe', 'Laptop']],
    [{ windows_version: '', cpu: null, ram_total_bytes: 0, system_disk: 'hdd' }, ['Simulated GPU', 'HDD', 'Desktop']],
    [{ windows_version: null, cpu: null, gpu: null, ram_total_bytes: 0, system_disk: 'unknown', form_factor: 'unknown' }, []],
  ] as const)('the strip of %j reads %j', (more, chips) => {
    expect(machineChips(en, profile(more))).toEqual(chips);
  });

  it.each([
    [undefined, null],
    [advised('x', 'neutral', 'weak_gpu'), null],
    [advised('x', 'recommended'), 'Recommended on this PC'],
    [advised('x', 'unsupported', 'needs_win10_2004'), 'Not supported — requires Windows 10 version 2004 or newer'],
    [advised('x', 'notrecommended', 'laptop_battery'), 'Not recommended on this PC — this PC is a laptop: it costs more battery than it gives back'],
    [advised('x', 'notrecommended', 'no_such_reason'), 'Not recommended on this PC'],
    [advised('x', 'recommended', 'toString'), 'Recommended on this PC'],
  ])('the advice line of %j is %j', (advice, text) => expect(adviceLineText(en, advice)).toBe(text));

  it.each([
    [0, 0, 0],
    [40, 1, 0],
    [1050, 25, 1],
    [2070, 49, 1],
    [2079, 50, 2],
    [2100, 50, 2],
    [3150, 75, 3],
    [3990, 95, 3],
    [60_000, 95, 3],
  ])('%d ms into a scan shows %d percent and %d stages done', (elapsed, progress, stages) => {
    expect(scanProgress(elapsed)).toBe(progress);
    expect(completedStages(scanProgress(elapsed))).toBe(stages);
  });

  it('completes the fourth stage only at 100 %', () => expect(completedStages(100)).toBe(4));
});
