import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  errorReportsEnabled,
  saveLanguage,
  saveRamAutoMinutes,
  storedLanguage,
  storedRamAutoMinutes,
  storedTheme,
} from './preferences';
import { STORAGE_KEYS } from './storage_keys';

afterEach(() => {
  vi.unstubAllGlobals();
  localStorage.clear();
});

function stored(key: string, value: string | null) {
  if (value === null) localStorage.removeItem(key);
  else localStorage.setItem(key, value);
}

describe('preference readers', () => {
  it.each([
    [null, 'en'],
    ['EN', 'en'],
    ['nl', 'en'],
    ['', 'en'],
    [' de', 'en'],
    ['de', 'de'],
    ['it', 'it'],
  ])('language %j reads as %s', (value, expected) => {
    stored(STORAGE_KEYS.language, value);
    expect(storedLanguage()).toBe(expected);
  });

  it.each([
    [null, 'violet'],
    ['Violet', 'violet'],
    ['sepia', 'violet'],
    ['cyber_lime', 'cyber_lime'],
  ])('theme %j reads as %s', (value, expected) => {
    stored(STORAGE_KEYS.theme, value);
    expect(storedTheme()).toBe(expected);
  });

  it.each([
    [null, 0],
    ['45', 0],
    ['15', 0],
    ['abc', 0],
    ['-10', 0],
    ['10', 10],
    ['1440', 1440],
  ])('memory-clean interval %j reads as %d', (value, expected) => {
    stored(STORAGE_KEYS.ramAutoMinutes, value);
    expect(storedRamAutoMinutes()).toBe(expected);
  });

  it.each([
    [null, false],
    ['ON', false],
    ['true', false],
    ['off', false],
    ['on', true],
  ])('error reports %j read as %s', (value, expected) => {
    stored(STORAGE_KEYS.errorReports, value);
    expect(errorReportsEnabled()).toBe(expected);
  });

  it('round-trips what the writers store', () => {
    saveLanguage('pt');
    saveRamAutoMinutes(180);
    expect(localStorage.getItem('zintrel-lang')).toBe('pt');
    expect(localStorage.getItem('zintrel-ram-auto')).toBe('180');
    expect([storedLanguage(), storedRamAutoMinutes()]).toEqual(['pt', 180]);
  });

  it('answers the defaults when the store itself refuses to be read or written', () => {
    const refuse = () => {
      throw new Error('denied');
    };
    vi.stubGlobal('localStorage', { getItem: refuse, setItem: refuse, removeItem: refuse });
    expect(() => saveLanguage('de')).not.toThrow();
    expect([storedLanguage(), storedTheme(), storedRamAutoMinutes(), errorReportsEnabled()]).toEqual([
      'en',
      'violet',
      0,
      false,
    ]);
  });
});
