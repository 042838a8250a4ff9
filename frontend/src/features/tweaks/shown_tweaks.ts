// Which tweaks a page shows as cards, and the texts each card shows.
import { textFor, type ItemTexts, type UiTexts } from '../../i18n';
import { MAINTENANCE, type PageKey, type TweakCategory, type TweakDescriptor } from '../../shell/types';

/** Shown by the processor boost panel, never as a card. */
export const BOOST_PANEL_TWEAK_ID = 'turbo_boost';

const CATEGORY_PAGES: readonly string[] = ['performance', 'privacy', 'ui', MAINTENANCE, 'gaming'];

export function isCategoryPage(page: PageKey): page is TweakCategory {
  return CATEGORY_PAGES.includes(page);
}

/** The dictionary's name and description of a tweak, else the back end's own. */
export function displayedTexts(s: UiTexts, tweak: TweakDescriptor): ItemTexts {
  return textFor(s.tweaks, tweak.id, tweak.name, tweak.description);
}

/** The search is active while the text, trimmed, is not empty. */
export function searchNeedle(query: string): string {
  return query.trim();
}

/**
 * The cards of a page, in the back end's order: with a search, every category's tweaks whose
 * displayed name or description holds the trimmed text in any letter case; without one, the
 * page's own category (none on pages that are not categories).
 */
export function shownTweaks(
  s: UiTexts,
  tweaks: readonly TweakDescriptor[],
  page: PageKey,
  query: string,
): TweakDescriptor[] {
  const listed = tweaks.filter((tweak) => tweak.id !== BOOST_PANEL_TWEAK_ID);
  const needle = searchNeedle(query).toLowerCase();
  if (needle !== '') {
    return listed.filter((tweak) => {
      const { name, description } = displayedTexts(s, tweak);
      return name.toLowerCase().includes(needle) || description.toLowerCase().includes(needle);
    });
  }
  if (!isCategoryPage(page)) return [];
  return listed.filter((tweak) => tweak.category === page);
}

/** Pages whose empty category says so; the others close their list without a word. */
export function announcesEmptyCategory(page: PageKey): boolean {
  return page === 'performance' || page === 'gaming' || page === 'ui';
}
