// The name a tweak id is shown under on this page.
import type { UiTexts } from '../../i18n';
import type { TweakDescriptor } from '../../shell/types';
import { displayedTexts } from '../optimize/shown_tweaks';

/** The tweak's displayed name when the list holds the id, else the id itself. */
export function tweakDisplayName(s: UiTexts, tweaks: readonly TweakDescriptor[], id: string): string {
  const tweak = tweaks.find((candidate) => candidate.id === id);
  return tweak === undefined ? id : displayedTexts(s, tweak).name;
}
