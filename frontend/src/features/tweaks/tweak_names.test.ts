import { describe, expect, it } from 'vitest';
import { en } from '../../i18n/en';
import type { TweakDescriptor } from '../../shell/types';
import { dictionaryTweakName, listedTweakName } from './tweak_names';

function tweak(id: string): TweakDescriptor {
  return { id, name: `name of ${id}`, description: '', category: 'ui', hive: 'HKCU', requires_admin: false, applied: false, changes: [] };
}

describe('the names of tweak ids', () => {
  it('names a tweak from the dictionary, then the catalogue, then its id', () => {
    expect(dictionaryTweakName(en, [], 'dark_mode')).toBe(en.tweaks.dark_mode.name);
    expect(dictionaryTweakName(en, [tweak('new_one')], 'new_one')).toBe('name of new_one');
    expect(dictionaryTweakName(en, [], 'constructor')).toBe('constructor');
  });

  // The one case where the two rules part: a dictionary id the list lacks.
  it.each([
    ['a listed dictionary id', [tweak('dark_mode')], 'dark_mode', en.tweaks.dark_mode.name, en.tweaks.dark_mode.name],
    ['a listed id unknown to the dictionary', [tweak('new_one')], 'new_one', 'name of new_one', 'name of new_one'],
    ['a dictionary id the list lacks', [], 'dark_mode', 'dark_mode', en.tweaks.dark_mode.name],
    ['an id known nowhere', [], 'constructor', 'constructor', 'constructor'],
  ])('%s', (_case, tweaks, id, listed, byDictionary) => {
    expect(listedTweakName(en, tweaks, id)).toBe(listed);
    expect(dictionaryTweakName(en, tweaks, id)).toBe(byDictionary);
  });
});
