// The six-language dictionary and the choice of the current language. Each language's table is
// a chunk of its own, fetched the first time that language is asked for, so a window loads only
// the languages it shows.
import type { UiTexts } from './en';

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

const LOADERS: Readonly<Record<LangCode, () => Promise<UiTexts>>> = {
  it: () => import('./it').then((table) => table.it),
  en: () => import('./en').then((table) => table.en),
  fr: () => import('./fr').then((table) => table.fr),
  es: () => import('./es').then((table) => table.es),
  de: () => import('./de').then((table) => table.de),
  pt: () => import('./pt').then((table) => table.pt),
};

const loaded: Partial<Record<LangCode, UiTexts>> = {};
const loading = new Map<LangCode, Promise<UiTexts>>();

/**
 * The tables loaded so far. A language's table is here once `loadDictionary` has resolved for
 * it; the shell renders a language only then, so the current language's table is always here.
 */
export const dictionary = loaded as Readonly<Record<LangCode, UiTexts>>;

/** The table of `code`, fetched once; later calls answer the same table. */
export function loadDictionary(code: LangCode): Promise<UiTexts> {
  let table = loading.get(code);
  if (!table) {
    table = LOADERS[code]().then((texts) => (loaded[code] = texts));
    // A failed fetch is tried again on the next call.
    table.catch(() => loading.delete(code));
    loading.set(code, table);
  }
  return table;
}

/** Exactly one of the six codes, case-sensitive ("EN" is not a code). */
export function isLangCode(value: unknown): value is LangCode {
  return typeof value === 'string' && (LANG_CODES as readonly string[]).includes(value);
}

/** Which language `s` is, by identity; undefined for texts that are none of the loaded tables. */
export function languageOf(s: UiTexts): LangCode | undefined {
  return LANG_CODES.find((code) => loaded[code] === s);
}
