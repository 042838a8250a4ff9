import { describe, expect, it } from 'vitest';
import type { TweakProfile } from '../../api/profiles';
import type { ProfileComparison } from '../../api/report';
import type { TweakDescriptor } from '../../shell/types';
import { defaultSelections, presetAvailability, presetTextsFor, setupPresets } from './presets';
import { exportFileName, profileFileStem, sanitizeProfileName } from './profile_file_name';
import fileNameCases from './profile_file_names.json';
import { canCompare, formatProfileDate, reportArgument, shownComparison } from './profile_logic';
import { comparisonTexts, profileToolTexts } from './tool_texts';

function tweak(id: string, applied = false): TweakDescriptor {
  return { id, name: `name of ${id}`, description: '', category: 'ui', hive: 'HKCU', requires_admin: false, applied, changes: [] };
}

function profile(name: string): TweakProfile {
  return { format: 1, name, created_at: '1', tweaks: [] };
}

describe('profile file names', () => {
  // The same table drives the browser test, which checks the back end maps these names alike.
  it.each(fileNameCases)('$name → $stem', ({ name, stem }) => {
    expect(profileFileStem(name)).toBe(stem);
    expect(exportFileName(name)).toBe(`${stem}.zintrel.json`);
  });

  it.each([
    ['', 'zintrel.zintrel.json'],
    ['   ', 'zintrel.zintrel.json'],
    ['///', '___.zintrel.json'],
  ])('export name of %j is %s', (name, expected) => {
    expect(exportFileName(name)).toBe(expected);
  });

  it('maps an unpaired surrogate to one "_" and keeps inner spaces', () => {
    expect(sanitizeProfileName('a\uD800 b')).toBe('a_ b');
  });
});

describe('formatProfileDate', () => {
  it.each(['0', '', 'soon', '-5', 'Infinity', '1e400'])('%j gives no date', (value) => {
    expect(formatProfileDate(value)).toBe('');
  });

  it('gives the local date of a Unix time in seconds', () => {
    expect(formatProfileDate('1700000000')).toBe(new Date(1_700_000_000_000).toLocaleDateString());
  });
});

describe('presetAvailability', () => {
  const gaming = setupPresets[0];

  it.each([
    ['nothing loaded', [], ['disable_game_dvr', 'reduce_input_lag'], [], ['disable_game_dvr', 'reduce_input_lag', 'disable_sticky_keys_prompt'], []],
    [
      'one applied, one missing',
      [tweak('reduce_input_lag', true), tweak('disable_game_dvr'), tweak('other')],
      ['disable_game_dvr', 'reduce_input_lag'],
      ['disable_game_dvr', 'reduce_input_lag'],
      ['disable_sticky_keys_prompt'],
      ['disable_game_dvr'],
    ],
    [
      'optional ticked while applied',
      [tweak('disable_game_dvr'), tweak('reduce_input_lag'), tweak('disable_sticky_keys_prompt', true)],
      ['disable_sticky_keys_prompt', 'reduce_input_lag'],
      ['disable_game_dvr', 'reduce_input_lag', 'disable_sticky_keys_prompt'],
      [],
      ['reduce_input_lag'],
    ],
  ])('%s', (_label, tweaks, selection, available, missing, pending) => {
    const result = presetAvailability(gaming, tweaks, selection);
    expect(result.available.map((entry) => entry.id)).toEqual(available);
    expect(result.missing).toEqual(missing);
    // Pending follows the preset's order, not the order of ticking.
    expect(result.pending.map((entry) => entry.id)).toEqual(pending);
  });

  it('starts from each preset\'s default selection', () => {
    expect(defaultSelections()).toEqual({
      gaming: ['disable_game_dvr', 'reduce_input_lag'],
      study: ['disable_start_suggestions', 'disable_feedback_requests', 'hide_taskbar_widgets'],
      work: ['show_file_extensions', 'disable_startup_delay', 'menu_show_delay'],
    });
  });
});

describe('comparison inputs', () => {
  const profiles = [profile('A'), profile('B')];
  const comparison: ProfileComparison = {
    left_name: 'A',
    right_name: 'B',
    common: [],
    only_left: [],
    only_right: [],
    unknown_left_count: 0,
    unknown_right_count: 0,
  };

  it.each([
    ['both listed', 'A', 'B', profiles, true, true],
    ['same profile twice', 'A', 'A', profiles, false, false],
    ['one side empty', 'A', '', profiles, false, false],
    ['sides swapped since the compare', 'B', 'A', profiles, true, false],
    ['a compared profile deleted', 'A', 'B', [profile('A')], false, false],
  ])('%s', (_label, leftName, rightName, list, comparable, shown) => {
    const inputs = { leftName, rightName, include: true, comparison, profiles: list };
    expect(canCompare(inputs)).toBe(comparable);
    expect(shownComparison(inputs) !== null).toBe(shown);
    expect(reportArgument(inputs)).toEqual(shown ? { left_name: leftName, right_name: rightName } : null);
  });

  it('sends no comparison with the report unless it is included', () => {
    expect(reportArgument({ leftName: 'A', rightName: 'B', include: false, comparison, profiles })).toBeNull();
  });
});

describe('texts of the page\'s own tables', () => {
  it('keep every key in every language', () => {
    for (const table of [profileToolTexts, comparisonTexts]) {
      const keys = Object.keys(table.en).sort();
      for (const row of Object.values(table)) expect(Object.keys(row).sort()).toEqual(keys);
    }
    const presetKeys = Object.keys(presetTextsFor('en')).sort();
    for (const lang of ['it', 'fr', 'es', 'de', 'pt'] as const) {
      expect(Object.keys(presetTextsFor(lang)).sort()).toEqual(presetKeys);
    }
  });
});
