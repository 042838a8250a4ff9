import { describe, expect, it } from 'vitest';
import { dictionary } from '../../i18n';
import { en } from '../../i18n/en';
import type { PageKey, TweakCategory, TweakDescriptor } from '../../shell/types';
import { displayedTexts, shownTweaks } from './shown_tweaks';

// Every id of the dictionary with the back end's own (different) wording, so a match on the
// descriptor's texts or on the id shows up as a wrong result.
const catalogue: TweakDescriptor[] = Object.keys(en.tweaks).map((id, index) => ({
  id,
  name: `backend name ${index}`,
  description: `backend text autonomous ${index}`,
  category: (['performance', 'gaming', 'privacy', 'ui', 'manutenzione'] as const)[index % 5],
  hive: 'HKCU',
  requires_admin: false,
  applied: false,
  changes: [],
}));

const ids = (list: TweakDescriptor[]) => list.map((tweak) => tweak.id);

describe('the search', () => {
  it.each([
    ['autonomous', ['cpu_energy_performance']],
    ['turbo', ['turbo_gaming']],
    ['  dns  ', ['privacy_dns']],
    ['DNS', ['privacy_dns']],
    ['HAGS', ['hardware_gpu_scheduling']],
    ['dark_mode', []],
    ['zzz-nothing', []],
  ])('%j finds %j on any page', (query, expected) => {
    for (const page of ['overview', 'ui', 'ledger'] as PageKey[]) {
      expect(ids(shownTweaks(en, catalogue, page, query))).toEqual(expected);
    }
  });

  it('matches the texts of the language shown, not the English ones', () => {
    const german = dictionary.de.tweaks.dark_mode.name.toLowerCase();
    expect(ids(shownTweaks(dictionary.de, catalogue, 'ui', german))).toContain('dark_mode');
    expect(ids(shownTweaks(dictionary.de, catalogue, 'ui', 'dark mode'))).not.toContain('dark_mode');
  });

  it('lower-cases by the Unicode rules on both sides', () => {
    const tweak = { ...catalogue[0], id: 'not_in_dictionary', name: 'ÜBERSICHT İstanbul', description: '' };
    expect(ids(shownTweaks(en, [tweak], 'ui', 'übersicht'))).toEqual(['not_in_dictionary']);
  });
});

describe('the cards of a page without a search', () => {
  it.each(['performance', 'gaming', 'privacy', 'ui', 'manutenzione'] as TweakCategory[])(
    '%s lists its own category in list order, never turbo_boost',
    (category) => {
      const expected = catalogue.filter((tweak) => tweak.category === category && tweak.id !== 'turbo_boost');
      expect(shownTweaks(en, catalogue, category, '   ')).toEqual(expected);
    },
  );

  it.each(['overview', 'scan', 'health', 'hardware', 'startup', 'profiles', 'ledger'] as PageKey[])(
    '%s lists none',
    (page) => expect(shownTweaks(en, catalogue, page, '')).toEqual([]),
  );
});

describe('the displayed texts', () => {
  const descriptor = (id: string) => ({ ...catalogue[0], id, name: 'own name', description: 'own text' });
  it.each([
    [en, 'games_task_priority', en.tweaks.games_task_priority.name, en.tweaks.games_task_priority.description],
    [dictionary.pt, 'dark_mode', dictionary.pt.tweaks.dark_mode.name, dictionary.pt.tweaks.dark_mode.description],
    [en, 'future_tweak', 'own name', 'own text'],
    [en, 'constructor', 'own name', 'own text'],
  ])('for %#: %s', (s, id, name, description) => {
    expect(displayedTexts(s, descriptor(id))).toEqual({ name, description });
  });
});
