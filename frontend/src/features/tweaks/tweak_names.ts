// The two rules by which a tweak id is shown as a name. They differ only for an id that the
// shell's list lacks but the dictionary knows (a tweak of another build, say): the change
// ledger and the drift banner name only tweaks of the list and show any other id as recorded;
// the profile comparison names every id the dictionary knows.
import { textFor, type UiTexts } from '../../i18n';
import type { TweakDescriptor } from '../../shell/types';
import { displayedTexts } from './shown_tweaks';

/** The displayed name of the tweak the list holds under `id`; the id itself when it holds none. */
export function listedTweakName(s: UiTexts, tweaks: readonly TweakDescriptor[], id: string): string {
  const tweak = tweaks.find((candidate) => candidate.id === id);
  return tweak === undefined ? id : displayedTexts(s, tweak).name;
}

/** The dictionary's name of `id`, else the name of the listed tweak, else the id itself. */
export function dictionaryTweakName(s: UiTexts, tweaks: readonly TweakDescriptor[], id: string): string {
  const descriptor = tweaks.find((tweak) => tweak.id === id);
  return textFor(s.tweaks, id, descriptor?.name ?? id, '').name;
}
