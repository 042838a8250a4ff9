// The six-language dictionary and the choice of the current language.
import { de } from './de';
import { en, type UiTexts } from './en';
import { es } from './es';
import { fr } from './fr';
import { it } from './it';
import { pt } from './pt';

export type { UiTexts } from './en';
export { fillPlaceholders, formatBytes, textFor } from './text';
export type { ItemTexts, PlaceholderValues } from './text';

/** The language codes in the dictionary's order (the language list shows them so). */
export const LANG_CODES = ['it', 'en', 'fr', 'es', 'de', 'pt'] as const;
export type LangCode = (typeof LANG_CODES)[number];

export const DEFAULT_LANG: LangCode = 'en';

/** Each language's own name, as the language list shows it. */
export const LANGUAGE_NAMES: Readonly<Record<LangCode, string>> = {
  it: 'Italiano',
  en: 'English',
  fr: 'Français',
  es: 'Español',
  de: 'Deutsch',
  pt: 'Português',
};

export const dictionary: Readonly<Record<LangCode, UiTexts>> = { it, en, fr, es, de, pt };

/** Exactly one of the six codes, case-sensitive ("EN" is not a code). */
export function isLangCode(value: unknown): value is LangCode {
  return typeof value === 'string' && (LANG_CODES as readonly string[]).includes(value);
}

/** Which language `s` is, by identity; undefined for texts that are none of the six tables. */
export function languageOf(s: UiTexts): LangCode | undefined {
  return LANG_CODES.find((code) => dictionary[code] === s);
}
