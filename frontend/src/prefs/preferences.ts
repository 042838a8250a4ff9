// The user's preferences kept by the front end: language, theme, automatic memory-clean
// interval and the error-report switch. Each reader answers the default for a missing,
// malformed or unrecognised value.
import { DEFAULT_LANG, isLangCode, type LangCode } from '../i18n';
import { DEFAULT_THEME, isThemeCode, type ThemeCode } from '../styles/themes';
import { readStored, writeStored } from './local_store';
import { STORAGE_KEYS } from './storage_keys';

export function storedLanguage(): LangCode {
  const value = readStored(STORAGE_KEYS.language);
  return isLangCode(value) ? value : DEFAULT_LANG;
}

export function saveLanguage(code: LangCode): void {
  writeStored(STORAGE_KEYS.language, code);
}

export function storedTheme(): ThemeCode {
  const value = readStored(STORAGE_KEYS.theme);
  return isThemeCode(value) ? value : DEFAULT_THEME;
}

export function saveTheme(code: ThemeCode): void {
  writeStored(STORAGE_KEYS.theme, code);
}

/** The intervals of the automatic memory clean, in minutes; 0 is off. */
export const ramAutoIntervals = [0, 10, 30, 60, 180, 360, 720, 1440] as const;

export function isRamAutoInterval(minutes: number): boolean {
  return (ramAutoIntervals as readonly number[]).includes(minutes);
}

/** The stored interval when it is one of `ramAutoIntervals`, else 0 (off). */
export function storedRamAutoMinutes(): number {
  const minutes = Number(readStored(STORAGE_KEYS.ramAutoMinutes) ?? 0);
  return isRamAutoInterval(minutes) ? minutes : 0;
}

/** The same reader under the name the memory card uses. */
export const readRamAutoMinutes = storedRamAutoMinutes;

export function saveRamAutoMinutes(minutes: number): void {
  writeStored(STORAGE_KEYS.ramAutoMinutes, String(minutes));
}

/** On only for exactly "on"; anything else ("ON", "true", nothing) is off. */
export function errorReportsEnabled(): boolean {
  return readStored(STORAGE_KEYS.errorReports) === 'on';
}

export function saveErrorReports(on: boolean): void {
  writeStored(STORAGE_KEYS.errorReports, on ? 'on' : 'off');
}
