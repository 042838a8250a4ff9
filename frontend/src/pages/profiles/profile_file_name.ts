// The name rule the back end uses for profile files, so that an export proposes the same name
// the profile has in the profiles folder: letters and digits of any script, space, "-" and "_"
// stay, every other character becomes "_".

const KEPT = /^[\p{Alphabetic}\p{Nd}\p{Nl}\p{No} _-]$/u;

/** Maps each code point; an unpaired surrogate is not a character and becomes "_" as well. */
export function sanitizeProfileName(name: string): string {
  let mapped = '';
  for (const character of name) mapped += KEPT.test(character) ? character : '_';
  return mapped;
}

/** The mapped name without spaces at either end (the only blanks that survive the mapping). */
export function profileFileStem(name: string): string {
  return sanitizeProfileName(name).replace(/^ +| +$/g, '');
}

/** The file name an export proposes; a name that maps to nothing falls back to "zintrel". */
export function exportFileName(name: string): string {
  return `${profileFileStem(name) || 'zintrel'}.zintrel.json`;
}
